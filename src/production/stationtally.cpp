#include "production/stationtally.h"

namespace {
StationTally::Clock::time_point quarterOf(StationTally::Clock::time_point when) {
    return std::chrono::floor<std::chrono::minutes>(when) -
           std::chrono::floor<std::chrono::minutes>(when).time_since_epoch() % StationTally::kQuarter;
}

void count(UnitCount& units, bool passed) { ++(passed ? units.passed : units.failed); }
}  // namespace

void StationTally::add(const std::string& port, bool passed, Clock::time_point when) {
    count(m_shift, passed);
    count(m_ports[port], passed);
    count(m_quarters[quarterOf(when)], passed);
}

UnitCount StationTally::port(const std::string& port) const {
    const auto found = m_ports.find(port);
    return found == m_ports.end() ? UnitCount{} : found->second;
}

std::vector<StationTally::Quarter> StationTally::quarters() const {
    std::vector<Quarter> all;
    if (m_quarters.empty()) return all;
    const Clock::time_point last = m_quarters.rbegin()->first;
    for (Clock::time_point at = m_quarters.begin()->first; at <= last; at += kQuarter) {
        const auto found = m_quarters.find(at);
        all.push_back({at, found == m_quarters.end() ? UnitCount{} : found->second});
    }
    return all;
}
