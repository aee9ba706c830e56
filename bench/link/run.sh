#!/usr/bin/env bash
# Figures of the device link: request/answer round trips per second against
# the devsim program without line emulation (and in process for
# comparison), then the processor time of a five-second wait on a silent
# device and the delay of a cancel click, through the Qt serial port.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target link_roundtrip_bench link_wait_cpu >/dev/null

"$build/bench/link/link_roundtrip_bench" --benchmark_min_time=2
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/link/link_wait_cpu"
