#!/usr/bin/env bash
# HEX read and write speed of the codec beside srec_cat on the same data:
# 16 MiB of data as an INHX32 file (16-byte records, as srec_cat writes it).
# Reading is timed as HEX to words, srec_cat as HEX to binary; writing as
# words to HEX, srec_cat as binary to HEX. Best of three runs each.
# The same data in records of 3 bytes, so that every other word lies across
# two records, times the reading of words that must be put together.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target hexfile_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((16 << 20)) /dev/urandom > "$work/data.bin"
srec_cat "$work/data.bin" -binary -o "$work/data.hex" -intel -output_block_size=16
srec_cat "$work/data.bin" -binary -o "$work/odd.hex" -intel -output_block_size=3

best() {  # best wall time in seconds of three runs of a command
  local best=999
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    best=$(echo "if ($t < $best) $t else $best" | bc -l)
  done
  printf '%.3f' "$best"
}

srec_read=$(best srec_cat "$work/data.hex" -intel -o "$work/srec.bin" -binary)
srec_write=$(best srec_cat "$work/data.bin" -binary -o "$work/srec.hex" -intel -output_block_size=16)
ours=$("$build/bench/hexfile/hexfile_bench" "$work/data.hex" "$work/ours.hex" 3)
our_read=$(echo "$ours" | awk '/^read/ {print $2}')
our_write=$(echo "$ours" | awk '/^write/ {print $2}')
srec_odd=$(best srec_cat "$work/odd.hex" -intel -o "$work/srec.bin" -binary)
our_odd=$("$build/bench/hexfile/hexfile_bench" "$work/odd.hex" "$work/ours.hex" 3 | awk '/^read/ {print $2}')

# The codec's output (last from the 3-byte records) must be the same data
# srec_cat started from.
srec_cat "$work/ours.hex" -intel -o "$work/check.bin" -binary
cmp -s "$work/check.bin" "$work/data.bin" || { echo "written HEX does not hold the input data" >&2; exit 1; }

printf 'file: %s bytes of HEX for 16 MiB of data\n' "$(stat -c %s "$work/data.hex")"
printf '%-8s %10s %10s %8s\n' "" "codec s" "srec_cat s" "speed-up"
printf '%-8s %10s %10s %7.1fx\n' read "$our_read" "$srec_read" "$(echo "$srec_read / $our_read" | bc -l)"
printf '%-8s %10s %10s %7.1fx\n' write "$our_write" "$srec_write" "$(echo "$srec_write / $our_write" | bc -l)"
printf '%-8s %10s %10s %7.1fx\n' "read 3B" "$our_odd" "$srec_odd" "$(echo "$srec_odd / $our_odd" | bc -l)"
