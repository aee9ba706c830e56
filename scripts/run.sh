#!/usr/bin/env bash
# Builds the program and starts it in ./out (its start-up directory, where
# the chip database and the state file live).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target brisel18

mkdir -p out
# First run: start from the starter chip database; later runs keep whatever
# the operator's edits made of it.
[ -f out/DataChip.cfg ] || cp data/DataChip.cfg out/DataChip.cfg
cd out
exec ../build/src/app/brisel18 "$@"
