#!/usr/bin/env bash
# saveDatabase against `cp` followed by `sync` of the same file on the same
# disk. The save is durable: it indexes the database, copies the records in
# list order into the scratch file, syncs it to disk, renames it over the
# database and syncs the folder. `cp` + `sync` is therefore the fair
# yardstick; the goal is a save of at most 1.5 times that.
#
# Databases: the imported library of 477 chips (data/imported/DataChip.cfg)
# and a made database of 20,000 records (219 MB) in two layouts, "listed"
# (groups stand together, as after an earlier save) and "scattered" (every
# group spread over the whole file, the worst case for the save's reads).
# The last column times `cp` onto an existing copy + `sync`, for reference
# only: like the save's rename it makes the kernel release the old file's
# blocks and cached pages, which costs about 0.1 s per 200 MB on ext4.
# The machine is shared, so the commands are timed in turns, round after
# round, and the best time of each counts. Exits 1 when a goal is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
records=${RECORDS:-20000}
rounds=${ROUNDS:-5}
goal=1.5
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

missed=0
measure() {  # name; the database is $work/DataChip.cfg
  local name=$1 size cp_sync_time=999 over_time=999 save_time=999 ratio verdict
  size=$(stat -c %s "$work/DataChip.cfg")
  for _ in $(seq "$rounds"); do
    cp_sync_time=$(lower "$(seconds copy_and_sync "$work/DataChip.cfg" "$work/copy.cfg")" "$cp_sync_time")
    cp "$work/DataChip.cfg" "$work/copy.cfg"
    over_time=$(lower "$(seconds copy_and_sync "$work/DataChip.cfg" "$work/copy.cfg")" "$over_time")
    rm -f "$work/copy.cfg"
    save_time=$(lower "$("$bench" save "$work/DataChip.cfg" 1)" "$save_time")
  done
  test "$(stat -c %s "$work/DataChip.cfg")" -eq "$size" || { echo "$name: saved file has the wrong size" >&2; exit 1; }
  ratio=$(echo "$save_time / $cp_sync_time" | bc -l)
  verdict=ok
  if [ "$(echo "$ratio > $goal" | bc -l)" -eq 1 ]; then verdict=MISSED; missed=1; fi
  printf '%-24s %8d %11.3f %13.3f %14.2fx  %-6s %15.3f\n' "$name" "$((size / 10960))" "$cp_sync_time" "$save_time" \
    "$ratio" "$verdict" "$over_time"
}

printf 'best of %d rounds; goal: saveDatabase at most %sx (cp + sync)\n' "$rounds" "$goal"
printf '%-24s %8s %11s %13s %15s  %-6s %15s\n' database records "cp+sync s" "saveDatabase s" "/ (cp + sync)" goal \
  "cp over+sync s"
cp "$root/data/imported/DataChip.cfg" "$work/DataChip.cfg"
measure "imported library"
for layout in listed scattered; do
  "$bench" make "$work/DataChip.cfg" "$records" "$layout"
  measure "$records $layout"
done
exit "$missed"
