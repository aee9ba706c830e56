#include "adapterlatency.h"

AdapterLatency::Clock::time_point AdapterLatency::delivery(Clock::time_point sent) const {
    if (m_tick.count() <= 0 || sent <= m_start) return sent;
    const auto tick = std::chrono::duration_cast<Clock::duration>(m_tick);
    const auto since = sent - m_start;
    const auto ticks = (since + tick - Clock::duration(1)) / tick;
    return m_start + ticks * tick;
}
