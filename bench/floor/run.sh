#!/usr/bin/env bash
# A unit's number through the production floor beside the counter file
# (goal: at most 3 times its time), and sixteen stations taking numbers at
# once (goal: at least 500 a second), on a throw-away local PostgreSQL
# cluster (scripts/floorserver.sh) with its durability as shipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target floor_bench >/dev/null
eval "$(bash "$root/scripts/floorserver.sh" start)"
trap 'bash "$root/scripts/floorserver.sh" stop "$BRISEL_FLOOR_DIR"' EXIT
psql "$BRISEL_FLOOR_TEST" -qc "CREATE DATABASE floor_bench" >/dev/null
"$build/bench/floor/floor_bench" "host=$BRISEL_FLOOR_DIR dbname=floor_bench user=postgres"
