// Request/answer round trips per second: a "test" frame out, its "Test"
// echo back, through the whole message layer.

#include <benchmark/benchmark.h>

#include "deviceline.h"
#include "fakelineport.h"
#include "link/devicelink.h"

namespace {

void roundTrips(benchmark::State& state, const LineMaker& maker) {
    auto line = maker.make({"--no-line-time"});
    if (!line) {
        state.SkipWithError("no device line");
        return;
    }
    FakePump pump;
    LinkFlags flags;
    DeviceLink link(line->port(), line->clock(), pump, flags);
    const std::string pattern(static_cast<std::size_t>(state.range(0)) * 2, 'A');
    for (auto _ : state) {
        if (!link.SendMnemonic("test", pattern).empty()) {
            state.SkipWithError("send failed");
            return;
        }
        const AwaitedAnswer answer = link.AwaitAnswer();
        if (answer.mnemonic != "Test") {
            state.SkipWithError("wrong answer");
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripDevsimPty(benchmark::State& state) { roundTrips(state, kDevsimPtyLine); }
void BM_RoundTripInProcess(benchmark::State& state) { roundTrips(state, kInProcessLine); }

BENCHMARK(BM_RoundTripDevsimPty)->Arg(0)->Arg(64)->UseRealTime();
BENCHMARK(BM_RoundTripInProcess)->Arg(0)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
