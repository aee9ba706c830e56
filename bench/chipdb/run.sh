#!/usr/bin/env bash
# mySaveBase on a database of 20,000 records (219 MB) beside `cp` of the same
# file to a new name on the same disk. mySaveBase indexes the file, copies
# the records in list order into the scratch file, syncs it to disk and
# renames it over the database (which also releases the old file's blocks);
# `cp` leaves its data in the page cache, so `cp` + `sync` is shown as well.
# Two layouts: "listed" (groups stand together, as after an earlier save)
# and "scattered" (every group spread over the whole file, the worst case).
# The machine is shared, so the commands are timed in turns, round after
# round, and the best time of each counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
records=${RECORDS:-20000}
rounds=${ROUNDS:-5}
cmake --build "$build" --target chipdb_bench >/dev/null
bench="$build/bench/chipdb/chipdb_bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/chipdb-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds() {  # wall time of a command in seconds
  local start end
  start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
lower() { echo "if ($1 < $2) $1 else $2" | bc -l; }
copy_and_sync() { cp "$1" "$2" && sync "$2"; }

printf 'database: %d records, %d bytes; best of %d rounds\n' "$records" "$((records * 10960))" "$rounds"
printf '%-10s %8s %10s %11s %9s %16s\n' layout "cp s" "cp+sync s" "mySaveBase s" "/ cp" "/ (cp + sync)"
for layout in listed scattered; do
  "$bench" make "$work/DataChip.cfg" "$records" "$layout"
  cp_time=999 cp_sync_time=999 save_time=999
  for _ in $(seq "$rounds"); do
    cp_time=$(lower "$(seconds cp "$work/DataChip.cfg" "$work/copy.cfg")" "$cp_time")
    rm -f "$work/copy.cfg"
    cp_sync_time=$(lower "$(seconds copy_and_sync "$work/DataChip.cfg" "$work/copy.cfg")" "$cp_sync_time")
    rm -f "$work/copy.cfg"
    save_time=$(lower "$("$bench" save "$work/DataChip.cfg" 1)" "$save_time")
  done
  test "$(stat -c %s "$work/DataChip.cfg")" -eq $((records * 10960)) || { echo "saved file has the wrong size" >&2; exit 1; }
  printf '%-10s %8.3f %10.3f %11.3f %8.2fx %15.2fx\n' "$layout" "$cp_time" "$cp_sync_time" "$save_time" \
    "$(echo "$save_time / $cp_time" | bc -l)" "$(echo "$save_time / $cp_sync_time" | bc -l)"
done
echo "goal: mySaveBase at most 3x cp"
