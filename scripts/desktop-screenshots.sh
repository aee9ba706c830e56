#!/usr/bin/env bash
# Pictures of the whole screen as the operator meets the program, under a
# real X server (Xvfb) with a window manager (openbox), so that title bars,
# stacking and focus are as on a desktop:
#   scripts/desktop-screenshots.sh [FOLDER]      default: out/desktop-screenshots
# Builds tools/screenshots' brisel18-desktop-shots (BUILD_DIR, default build)
# and runs it on the starter chips completed by the imported library: the
# device firmware record with the tool bar, the settings dialog's messages,
# chip selection filtered by "877", PIC16F1827's field page (narrow and
# wide) and the open file dialog.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

build=${BUILD_DIR:-build}
folder=${1:-out/desktop-screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target brisel18-desktop-shots
mkdir -p "$folder"

# A free display number, the server, and the window manager on it.
display=99
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
openbox_pid=
cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
DISPLAY=":$display" openbox &
openbox_pid=$!
sleep 1

DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/tools/screenshots/brisel18-desktop-shots" "$folder" "$PWD"
echo "Pictures of the screen in $folder"
