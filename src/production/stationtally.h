#pragma once
// What a production station has done since its window opened (the shift):
// units passed and failed in all, per programmer, and per quarter hour of
// the clock, so that a chart shows the pace and where the failures fell.
// Times are given by the caller, so the counts are the same whatever the
// clock says when they are read.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct UnitCount {
    int passed = 0;
    int failed = 0;
    int total() const { return passed + failed; }
    // Passed units per unit, 0..1; 0 before the first unit.
    double yield() const { return total() == 0 ? 0.0 : static_cast<double>(passed) / total(); }
    friend bool operator==(const UnitCount&, const UnitCount&) = default;
};

class StationTally {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::minutes kQuarter{15};

    // A unit of port ended at when.
    void add(const std::string& port, bool passed, Clock::time_point when);

    const UnitCount& shift() const { return m_shift; }
    // Port's units; none for a port that ran none.
    UnitCount port(const std::string& port) const;

    struct Quarter {
        Clock::time_point start;  // on a quarter of the clock: :00, :15, :30, :45
        UnitCount units;
        friend bool operator==(const Quarter&, const Quarter&) = default;
    };
    // Every quarter from the first unit's to the last unit's, those without
    // units included, in time order; empty before the first unit.
    std::vector<Quarter> quarters() const;

private:
    UnitCount m_shift;
    std::map<std::string, UnitCount> m_ports;
    std::map<Clock::time_point, UnitCount> m_quarters;
};
