#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How much a self-extracting image file carries besides its image (the stub),
# and how long the stub takes from its start to its first page: in a window
# under Xvfb (until the window is mapped) and on a terminal (until the first
# choice is asked). Needs root for the loop device the image is made from.
#
# usage: bench/stub_startup.sh [build folder] [runs]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${2:-10}
DRAVELON="$build/dravelon/dravelon"
# shellcheck source=../tests/skerrow/stubtest-lib.sh
. "$root/tests/skerrow/stubtest-lib.sh"
need_root
start_x
export XDG_RUNTIME_DIR="$STUBTEST_DIR/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
make_loop src 8 partitioned
src=$LOOP
exe="$STUBTEST_DIR/stick.exe"
make_exe "$src" "$exe"

stub_bytes=$(stat -c %s "$build/skerrow/skerrow.stripped")
echo "stub (the overhead of every self-extracting image file): $stub_bytes bytes"
echo "main program with the stub: $(stat -c %s "$DRAVELON") bytes"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

window_times=()
terminal_times=()
for ((i = 0; i < runs; i++)); do
  start=$(now_ms)
  isolated_command "" "$exe"
  "${ISOLATED[@]}" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Skerrow$' >/dev/null 2>&1; do
    sleep 0.005
  done
  window_times+=($(($(now_ms) - start)))
  kill "$pid"
  wait "$pid" 2>/dev/null

  # The driver measures from its own start of the stub.
  terminal_times+=($(DRIVE_TERMINAL_TIMING=1 isolated "" python3 "$root/tests/skerrow/drive-terminal.py" /dev/null 30 \
    "Your choice (1-3):=>^D" -- env -u DISPLAY "$exe" 2>/dev/null))
done
echo "start to first page in a window, median of $runs: $(printf '%s\n' "${window_times[@]}" | median) ms"
echo "start to first page on a terminal, median of $runs: $(printf '%s\n' "${terminal_times[@]}" | median) ms"
