/*
 * Milliseconds from the steady clock's arbitrary epoch; only differences between readings mean
 * anything.
 */
#include "link/steadylinkclock.h"

#include <chrono>

std::int64_t SteadyLinkClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
