#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times reading a drive through the main window against the command line on the
# same bytes, to show what the window (its progress dialog, its event loop)
# adds to an operation: a 512 MiB loop device backed by memory (/dev/shm) with
# mixed content (an ext4 file system with system files, zeros, random bytes),
# read into .img and into .ifc (RLE) by
#
#   dravelon /dtf /i DEVICE /o FILE       (the command line, output to a file)
#   window_read_driver DEVICE FILE        (the window on the offscreen platform,
#                                          timed from the press of Read Disk)
#
# Each figure is the best wall time of RUNS runs (default 3); the device's
# buffers are dropped before every read. Two figures for the window: from the
# press of Read Disk to the end of the operation (what the window adds to an
# operation), and its whole process (start, the window opened with its drive
# lists, the read, the end), which compares with the command line's whole
# process (start, the drive looked up among all block devices, the read, the
# end). Peak memory (maximum resident set) of each whole process comes from
# /usr/bin/time. Needs root; builds the bench preset first unless NOBUILD=1:
#   sudo bench/window_vs_cli.sh [RUNS] [MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench
program=$bin/dravelon/dravelon
driver=$bin/bench/window_read_driver
runs=${1:-3}
mib=${2:-512}
if [[ ${NOBUILD:-0} != 1 ]]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target dravelon window_read_driver >/dev/null
fi
for file in "$program" "$driver"; do
  [[ -x $file ]] || { echo "the bench build has no $file" >&2; exit 2; }
done

work=$(mktemp -d /dev/shm/dravelon-window-bench-XXXXXX)
loop=""
cleanup() {
  mountpoint -q "$work/mnt" 2>/dev/null && umount "$work/mnt"
  [[ -n $loop ]] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT

fs_mib=$((mib * 7 / 16))
zero_mib=$((mib * 5 / 16))
random_mib=$((mib - fs_mib - zero_mib))
truncate -s "${fs_mib}M" "$work/fs"
mkfs.ext4 -q -F "$work/fs"
mkdir "$work/mnt"
mount -o loop "$work/fs" "$work/mnt"
(tar -cf - -C / usr/include usr/share/doc usr/bin usr/lib/x86_64-linux-gnu 2>/dev/null |
  head -c "$((fs_mib * 1048576 * 4 / 5))" | tar -xf - -C "$work/mnt" 2>/dev/null) || true
umount "$work/mnt"
mv "$work/fs" "$work/disk"
truncate -s "$((mib * 1048576))" "$work/disk"
dd if=/dev/urandom of="$work/disk" bs=1M seek="$((fs_mib + zero_mib))" count="$random_mib" conv=notrunc \
  status=none
loop=$(losetup -f --show "$work/disk")
bytes=$(blockdev --getsize64 "$loop")

# Private settings (RLE, no sounds) and runtime folder: no window of a user is
# found, and neither run waits for the other.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/Kelvane Software"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[Settings]\nApplication\\PlaySound=0\nCompression\\CompressionMethod=1\n' \
  >"$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini"
unset DISPLAY WAYLAND_DISPLAY

echo "device: $loop, $bytes bytes in /dev/shm: $fs_mib MiB ext4 with files, $zero_mib MiB zeros, $random_mib MiB random"
echo "cpus: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A seconds
# measure LABEL KIND OUTPUT: KIND is cli or window. For the window two figures
# are kept: LABEL (press to end) and "LABEL, whole process".
measure() {
  local label=$1 kind=$2 output=$3
  local best="" whole="" rss=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$output"
    blockdev --flushbufs "$loop"
    local t w r start end status=0
    start=$(date +%s.%N)
    if [[ $kind == cli ]]; then
      /usr/bin/time -f '%M' -o "$work/rss" "$program" /dtf /i "$loop" /o "$output" >/dev/null 2>"$work/stderr" \
        </dev/null || status=$?
      ((status == 1)) || { echo "$label failed ($status):" >&2; cat "$work/stderr" >&2; exit 1; }
    else
      /usr/bin/time -f '%M' -o "$work/rss" "$driver" "$loop" "$output" >"$work/seconds" 2>"$work/stderr" \
        </dev/null || status=$?
      ((status == 0)) || { echo "$label failed ($status):" >&2; cat "$work/stderr" >&2; exit 1; }
    fi
    end=$(date +%s.%N)
    w=$(echo "$end - $start" | bc -l)
    if [[ $kind == cli ]]; then t=$w; else t=$(head -1 "$work/seconds"); fi
    r=$(tail -1 "$work/rss")
    ((r > rss)) && rss=$r
    if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    if [[ -z $whole ]] || (($(echo "$w < $whole" | bc -l))); then whole=$w; fi
  done
  seconds[$label]=$best
  printf '%-44s %7.3f s %8.1f MB/s %8d KiB peak RSS\n' "$label" "$best" \
    "$(echo "$bytes / $best / 1000000" | bc -l)" "$rss"
  if [[ $kind == window ]]; then
    seconds["$label, whole process"]=$whole
    printf '%-44s %7.3f s\n' "$label, whole process" "$whole"
  fi
}

for kind in img ifc; do
  measure "command line .$kind" cli "$work/cli.$kind"
  measure "window .$kind (press to end)" window "$work/window.$kind"
  printf '  window press to end / command line: %.3f; whole processes: %.3f\n' \
    "$(echo "${seconds["window .$kind (press to end)"]} / ${seconds["command line .$kind"]}" | bc -l)" \
    "$(echo "${seconds["window .$kind (press to end), whole process"]} / ${seconds["command line .$kind"]}" | bc -l)"
done
# The same bytes both ways: a raw image is the device itself.
cmp "$work/cli.img" "$work/window.img" && echo "the window's .img and the command line's are equal"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
