#!/usr/bin/env bash
# Programming a whole PIC16F877A image through devsim with 19200-baud line
# emulation, beside the line time of the bytes exchanged; the last line is
# the ratio (goal: at most 1.05). Before it, the same job behind devsim's
# emulation of a USB adapter's latency timer at 16 ms (an FTDI adapter left
# as it comes) and at 1 ms (what the port sets), each over the line time,
# and the demo image programmed by its used blocks only over the whole-area
# programming (goal: at most 0.05). First of all, brisel18-cli programming
# the demo image on four devsim programmers at once over programming it on
# one of them (goal: at most 1.15), and the production station window doing
# the same with its tiles (a unit there is programmed and verified) on four
# at once over one tile (goal: at most 1.15).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target program_bench station_bench brisel18-cli devsim >/dev/null

work=$(mktemp -d)
devsims=()
cleanup() {
  for pid in "${devsims[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for n in 1 2 3 4; do
  "$build/tools/devsim/devsim" --link "$work/p$n" --memory "$work/p$n.hex" > "$work/devsim$n.log" &
  devsims+=($!)
done
for n in 1 2 3 4; do
  for _ in $(seq 100); do [ -e "$work/p$n" ] && break; sleep 0.05; done
done
program() {
  local start end
  start=$(date +%s.%N)
  "$build/tools/cli/brisel18-cli" program "$root/data/demo/blink16f877a.hex" --chip PIC16F877A \
    --port "$1" --db "$root/data/DataChip.cfg" > "$work/cli.log"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
one=$(program "$work/p1")
four=$(program "$work/p1,$work/p2,$work/p3,$work/p4")
awk -v one="$one" -v four="$four" 'BEGIN { printf "4 ports in parallel / 1 port: %.2f\n", four / one }'
QT_QPA_PLATFORM=offscreen "$build/bench/program/station_bench" "$work/p1" "$work/p2" "$work/p3" "$work/p4"
"$build/bench/program/program_bench"
