// devsim's adapter latency timer: an answer finished between two ticks
// waits for the later one, one finished on a tick goes at once, and a
// timer of 0 holds nothing.

#include <gtest/gtest.h>

#include "adapterlatency.h"

TEST(AdapterLatency, AnAnswerWaitsForTheNextTick) {
    using std::chrono::milliseconds;
    using std::chrono::microseconds;
    const AdapterLatency::Clock::time_point start{std::chrono::seconds(100)};
    const struct {
        milliseconds tick;
        microseconds sent;       // after start
        microseconds delivered;  // after start
    } cases[] = {
        {milliseconds(16), microseconds(0), microseconds(0)},
        {milliseconds(16), microseconds(1), microseconds(16000)},
        {milliseconds(16), microseconds(15999), microseconds(16000)},
        {milliseconds(16), microseconds(16000), microseconds(16000)},
        {milliseconds(16), microseconds(16001), microseconds(32000)},
        {milliseconds(1), microseconds(2500), microseconds(3000)},
        {milliseconds(0), microseconds(2500), microseconds(2500)},
    };
    for (const auto& c : cases) {
        const AdapterLatency latency(c.tick, start);
        EXPECT_EQ(latency.delivery(start + c.sent), start + c.delivered)
            << c.tick.count() << " ms, sent at " << c.sent.count() << " us";
    }
    // Before the timer started, nothing to wait for.
    EXPECT_EQ(AdapterLatency(milliseconds(16), start).delivery(start - microseconds(5)), start - microseconds(5));
}
