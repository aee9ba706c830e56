#pragma once
// A USB serial adapter's latency timer, played on devsim's side of the
// line: the FTDI family keeps what the device sends in its buffer until the
// timer ticks (every 16 ms unless told otherwise) or 62 bytes have come, and
// the device's answers are a few bytes each, so each waits for the next
// tick. devsim holds every answer until then, which shows on a
// pseudo-terminal what an adapter's timer costs a job.

#include <chrono>

class AdapterLatency {
public:
    using Clock = std::chrono::steady_clock;

    // Ticks every tick from start on.
    AdapterLatency(std::chrono::milliseconds tick, Clock::time_point start) : m_tick(tick), m_start(start) {}

    // When an answer the device has finished sending at sent reaches the
    // host: the first tick at or after sent.
    Clock::time_point delivery(Clock::time_point sent) const;

private:
    std::chrono::milliseconds m_tick;
    Clock::time_point m_start;
};
