#!/usr/bin/env bash
# Builds the program and starts it in ./out (its start-up directory, where
# the chip database and the state file live). When no real programmer is
# configured, the simulated device (tools/devsim) answers on COM1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target brisel18 brisel18-cli devsim chipdb

mkdir -p out
# First run: the program's own chip database, made of the starter chips (with
# their Russian texts and the device firmware record) and every chip imported
# from gputils that they do not name. Later runs keep whatever the operator's
# edits made of it.
[ -f out/DataChip.cfg ] ||
  build/tools/chipdb/chipdb merge out/DataChip.cfg data/DataChip.cfg data/imported/DataChip.cfg
# The chips' device IDs and calibration words beside it, as the library's
# facts now have them (not the operator's to edit, so a newer library's
# replace them).
if [ ! out/DataChip.facts -nt data/DataChip.facts ] || [ ! out/DataChip.facts -nt data/imported/DataChip.facts ]; then
  facts_dir=$(mktemp -d)
  build/tools/chipdb/chipdb merge "$facts_dir/DataChip.cfg" data/DataChip.cfg data/imported/DataChip.cfg >/dev/null
  cp "$facts_dir/DataChip.facts" out/DataChip.facts
  rm -rf "$facts_dir"
fi

# The port map of the program (see README, "Serial ports"). Without one, COM1
# is pointed at the simulator; a map naming real devices is left alone.
ports=${XDG_CONFIG_HOME:-$HOME/.config}/brisel18/ports.ini
sim_link=/tmp/brisel18-devsim-$(id -u)
if [ ! -f "$ports" ]; then
  mkdir -p "$(dirname "$ports")"
  printf '[ports]\nCOM1=%s\n' "$sim_link" > "$ports"
  echo "No port map yet: wrote $ports with COM1 on the simulated device."
fi

sim_pid=
if grep -q "=$sim_link\$" "$ports"; then
  build/tools/devsim/devsim --link "$sim_link" --memory out/devsim-chip.hex > out/devsim.log 2>&1 &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null' EXIT
  # The program opens COM1 as soon as it shows; give the simulator its
  # pseudo-terminal first.
  for _ in $(seq 50); do
    [ -e "$sim_link" ] && break
    sleep 0.1
  done
  echo "Simulated programmer on $sim_link (log: out/devsim.log)."
fi

cd out
../build/src/app/brisel18 "$@"
