#!/usr/bin/env bash
# Programming a whole PIC16F877A image through devsim with 19200-baud line
# emulation, beside the line time of the bytes exchanged; the last line is
# the ratio (goal: at most 1.05). Before it, the same job behind devsim's
# emulation of a USB adapter's latency timer at 16 ms (an FTDI adapter left
# as it comes) and at 1 ms (what the port sets), each over the line time,
# and the demo image programmed by its used blocks only over the whole-area
# programming (goal: at most 0.05).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target program_bench >/dev/null
"$build/bench/program/program_bench"
