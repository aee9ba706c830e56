#!/usr/bin/env bash
# Builds everything and runs every test: first the whole program with the Qt
# layer (and checks its Debian package), then the core and the system layer
# once more under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)

# The production floor's tests and the CLI's floor commands run against a
# real PostgreSQL server: a throw-away cluster, stopped however this ends.
if floor=$(bash scripts/floorserver.sh start); then
  eval "$floor"
  trap 'bash scripts/floorserver.sh stop "$BRISEL_FLOOR_DIR"' EXIT
else
  echo "test.sh: no PostgreSQL server could be started; the floor's tests are skipped" >&2
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian package of the build just tested: contents, desktop entry,
# metainfo and lintian (scripts/package.sh).
BUILD_DIR=build bash scripts/package.sh

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRISEL_WITH_QT=OFF -DBRISEL_SANITIZE=ON -DBRISEL_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
