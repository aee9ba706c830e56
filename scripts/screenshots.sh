#!/usr/bin/env bash
# Pictures of every window of the program, one PNG a window, made offscreen
# (QT_QPA_PLATFORM=offscreen), for looking at; nothing is checked:
#   scripts/screenshots.sh [FOLDER]        default: out/screenshots
# Builds the picture program tools/screenshots (BUILD_DIR, default build)
# and runs it: the main window with PIC16F877A and data/demo/blink16f877a.hex
# (narrow, wide, both configuration pages), the area windows, the dialogs,
# and the job and channel test dialogs after runs against the simulated
# device. It works on a scratch copy of the starter chip database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

build=${BUILD_DIR:-build}
folder=${1:-out/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target brisel18-screenshots

mkdir -p "$folder"
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/brisel18-screenshots" "$folder" "$PWD"
echo "Pictures of every window in $folder"
