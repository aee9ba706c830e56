#pragma once
// Monotonic milliseconds for the answer time-out. Tests hand in a clock that
// moves only when the simulated line lets time pass.

#include <cstdint>

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual std::int64_t nowMs() = 0;
};
