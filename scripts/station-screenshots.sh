#!/usr/bin/env bash
# Pictures of the production station on the whole screen, under a real X
# server (Xvfb) with a window manager (openbox):
#   scripts/station-screenshots.sh [FOLDER]      default: out/station-screenshots
# Four devsim programmers at the line's pace for a round under way and over
# (station-during.png, station-after.png), four without it, two with a weak
# cell, for twenty units and the shift's chart (station-chart.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

build=${BUILD_DIR:-build}
folder=$(realpath -m "${1:-out/station-screenshots}")
cmake --build "$build" --target brisel18-station-shots devsim
mkdir -p "$folder"

work=$(mktemp -d)
pids=()
display=${SHOTS_DISPLAY:-99}
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for n in 1 2 3 4; do
  "$build/tools/devsim/devsim" --link "$work/slow$n" --memory "$work/slow$n.hex" > /dev/null &
  pids+=($!)
done
# Units 7 and 18 of the shift fail their verify: the third programming of
# word 0 on the third programmer, the fifth on the second.
for n in 1 2 3 4; do
  faults=()
  [ "$n" = 3 ] && faults=(--weak-write 0:2)
  [ "$n" = 2 ] && faults=(--weak-write 0:5)
  "$build/tools/devsim/devsim" --link "$work/fast$n" --memory "$work/fast$n.hex" --no-line-time "${faults[@]}" > /dev/null &
  pids+=($!)
done
for link in slow1 slow2 slow3 slow4 fast1 fast2 fast3 fast4; do
  for _ in $(seq 100); do [ -e "$work/$link" ] && break; sleep 0.05; done
done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
DISPLAY=":$display" openbox &
pids+=($!)
sleep 1

DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/tools/screenshots/brisel18-station-shots" "$folder" \
  "$work/slow1" "$work/slow2" "$work/slow3" "$work/slow4" "$work/fast1" "$work/fast2" "$work/fast3" "$work/fast4"
echo "Pictures of the station in $folder"
