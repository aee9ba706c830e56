#!/usr/bin/env bash
# Runs one libFuzzer target for a number of seconds:
#   scripts/fuzz.sh <target> [seconds]     e.g. scripts/fuzz.sh hexfile 60
# Targets are tests/fuzz/<target>_fuzz.cpp; the corpus stays in
# tests/fuzz/corpus-<target>/ (not committed) so later runs go on from it.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-60}
bash scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRISEL_FUZZ=ON -DBRISEL_WITH_QT=OFF -DBRISEL_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${target}_fuzz"

corpus=tests/fuzz/corpus-$target
mkdir -p "$corpus"
seeds=tests/fuzz/seeds-$target
args=("$corpus")
[ -d "$seeds" ] && args+=("$seeds")
exec "build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 "${args[@]}"
