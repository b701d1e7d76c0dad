#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times whole imaging operations of the program side by side with the standard
# tools on the same bytes: a loop device backed by a file in memory (/dev/shm)
# with mixed content, as a used disk holds it: an ext4 file system with system
# files in it (text, programs, libraries), then zeros (unused space), then
# random bytes (data that does not compress).
#
#   "/dtf" into .img, .ifu, .ifc (RLE)   against  dd bs=1M of the device
#   "/dtf" into .ifc (bzip2)             against  lbzip2 -9 -n2 of the device
#   "/cfi" of the .ifc (bzip2)           against  lbzip2 -d -n2 of the tool's stream
#   "/ftd" of each back onto the device  against  dd bs=1M conv=fsync, and
#                                                 lbzip2 -d -n2 piped into it
#   "/ftd" of the .img with its read-back against  dd bs=1M conv=fsync, then cmp
#
# Each figure is the best wall time of RUNS runs (default one); the device's
# buffers are dropped before every read. Peak memory (maximum resident set)
# comes from /usr/bin/time. Other work on the machine skews the figures: the
# load is printed before and after. Needs root (loop devices, mounting) and
# builds the bench preset first unless NOBUILD=1:
#   sudo bench/operations_vs_tools.sh [RUNS] [MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench
program=$bin/dravelon/dravelon
runs=${1:-1}
mib=${2:-512}
if [[ ${NOBUILD:-0} != 1 ]]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target dravelon >/dev/null
fi
[[ -x $program ]] || {
    echo "the bench build has no program: $program" >&2
    exit 2
}

work=$(mktemp -d /dev/shm/dravelon-ops-bench-XXXXXX)
loop=""
cleanup() {
    mountpoint -q "$work/mnt" 2>/dev/null && umount "$work/mnt"
    [[ -n $loop ]] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

# The device: 7/16 file system, 5/16 zeros, the rest random.
fs_mib=$((mib * 7 / 16))
zero_mib=$((mib * 5 / 16))
random_mib=$((mib - fs_mib - zero_mib))
truncate -s "${fs_mib}M" "$work/fs"
mkfs.ext4 -q -F "$work/fs"
mkdir "$work/mnt"
mount -o loop "$work/fs" "$work/mnt"
# System files up to four fifths of the file system; tar stops where its input
# is cut off, which is fine here.
(tar -cf - -C / usr/include usr/share/doc usr/bin usr/lib/x86_64-linux-gnu 2>/dev/null |
    head -c "$((fs_mib * 1048576 * 4 / 5))" | tar -xf - -C "$work/mnt" 2>/dev/null) || true
umount "$work/mnt"
mv "$work/fs" "$work/disk"
truncate -s "$((mib * 1048576))" "$work/disk"
dd if=/dev/urandom of="$work/disk" bs=1M seek="$((fs_mib + zero_mib))" count="$random_mib" conv=notrunc \
    status=none
loop=$(losetup -f --show "$work/disk")
bytes=$(blockdev --getsize64 "$loop")

mkdir -p "$work/config/Kelvane Software"
settings() { # settings COMPRESSIONMETHOD; a raw image names no drive type: no question about it
    printf '[Settings]\nApplication\\PlaySound=0\nCompression\\CompressionMethod=%s\nConfirmation\\WarnDriveType=0\n' \
        "$1" >"$work/config/Kelvane Software/Dravelon.ini"
}
export XDG_CONFIG_HOME=$work/config

echo "device: $loop, $bytes bytes in /dev/shm: $fs_mib MiB ext4 with files, $zero_mib MiB zeros, $random_mib MiB random"
echo "cpus: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# measure LABEL COMMAND...: best wall time of $runs runs and the largest peak
# RSS. The program ends with 1 when its operation completed, the tools with 0.
declare -A seconds
measure() {
    local label=$1
    shift
    local expected=0
    [[ $1 == "$program" ]] && expected=1
    local best="" rss=0
    for ((i = 0; i < runs; i++)); do
        blockdev --flushbufs "$loop"
        local start end t r
        start=$(date +%s.%N)
        local status=0
        /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>"$work/stderr" </dev/null || status=$?
        if ((status != expected)); then
            echo "$label failed (exit code $status):" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        r=$(tail -1 "$work/rss")
        ((r > rss)) && rss=$r
        if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    seconds[$label]=$best
    printf '%-34s %7.2f s %8.1f MB/s %8d KiB peak RSS\n' "$label" "$best" "$(echo "$bytes / $best / 1000000" | bc -l)" "$rss"
}
ratio() { # ratio OURS BASELINE [TARGET]: baseline time / our time (>1: faster than the baseline)
    printf '  %-32s %5.2f x %-30s %s\n' "$1" "$(echo "${seconds[$2]} / ${seconds[$1]}" | bc -l)" "$2" "${3:-}"
}

# Zeros over the device between two restores, so that each is checked on its own.
wipe() { dd if=/dev/zero of="$loop" bs=1M count="$mib" conv=fsync status=none; }

echo
echo "reading the device"
measure "dd bs=1M (read)" dd if="$loop" of="$work/dd.raw" bs=1M
settings 1
measure "dtf .img" "$program" /dtf /i "$loop" /o "$work/d.img"
measure "dtf .ifu" "$program" /dtf /i "$loop" /o "$work/d.ifu"
measure "dtf .ifc RLE" "$program" /dtf /i "$loop" /o "$work/rle.ifc"
if [[ ${SINGLE:-0} == 1 ]]; then
    measure "bzip2 -9" sh -c "bzip2 -9 <'$loop' >'$work/tool.bz2'"
fi
measure "lbzip2 -9 -n2" sh -c "lbzip2 -9 -n2 <'$loop' >'$work/ltool.bz2'"
settings 0
measure "dtf .ifc bzip2" "$program" /dtf /i "$loop" /o "$work/bz.ifc"
cmp "$work/d.img" "$work/dd.raw"

echo
echo "checking the compressed file"
measure "lbzip2 -d -n2 (test)" sh -c "lbzip2 -dc -n2 '$work/ltool.bz2' >/dev/null"
measure "cfi .ifc bzip2" "$program" /cfi /i "$work/bz.ifc"
measure "cfi .ifc RLE" "$program" /cfi /i "$work/rle.ifc"

echo
echo "writing the device back"
measure "dd bs=1M conv=fsync (write)" dd if="$work/dd.raw" of="$loop" bs=1M conv=fsync
# The write rows leave out the read-back (/nv) to compare like with like; the
# verified write is set against dd followed by cmp of the device.
measure "ftd .img" "$program" /ftd /nv /i "$work/d.img" /o "$loop"
measure "ftd .ifu" "$program" /ftd /nv /i "$work/d.ifu" /o "$loop"
measure "ftd .ifc RLE" "$program" /ftd /nv /i "$work/rle.ifc" /o "$loop"
cmp "$loop" "$work/dd.raw"
wipe
measure "dd conv=fsync + cmp" sh -c "dd if='$work/dd.raw' of='$loop' bs=1M conv=fsync status=none && cmp '$loop' '$work/dd.raw'"
wipe
measure "ftd .img verified" "$program" /ftd /v /i "$work/d.img" /o "$loop"
cmp "$loop" "$work/dd.raw"
wipe
if [[ ${SINGLE:-0} == 1 ]]; then
    measure "bzip2 -d" sh -c "bzip2 -dc '$work/tool.bz2' | dd of='$loop' bs=1M conv=fsync status=none"
fi
measure "lbzip2 -d -n2 (write)" sh -c "lbzip2 -dc -n2 '$work/ltool.bz2' | dd of='$loop' bs=1M conv=fsync status=none"
wipe
measure "ftd .ifc bzip2" "$program" /ftd /nv /i "$work/bz.ifc" /o "$loop"
cmp "$loop" "$work/dd.raw"
ls -l "$work"/*.img "$work"/*.ifu "$work"/*.ifc "$work"/*.bz2 | awk '{ printf "  %-44s %12d bytes\n", $NF, $5 }'

echo
echo "throughput against the tools (their time / ours; the targets in brackets)"
ratio "dtf .img" "dd bs=1M (read)"
ratio "dtf .ifu" "dd bs=1M (read)"
ratio "dtf .ifc RLE" "dd bs=1M (read)" "[>= 0.9]"
ratio "dtf .ifc bzip2" "lbzip2 -9 -n2" "[>= 1]"
ratio "cfi .ifc bzip2" "lbzip2 -d -n2 (test)" "[>= 1]"
ratio "ftd .img" "dd bs=1M conv=fsync (write)"
ratio "ftd .ifu" "dd bs=1M conv=fsync (write)"
ratio "ftd .ifc RLE" "dd bs=1M conv=fsync (write)" "[>= 0.9]"
ratio "ftd .img verified" "dd conv=fsync + cmp"
ratio "ftd .ifc bzip2" "lbzip2 -d -n2 (write)" "[>= 1]"
if [[ ${SINGLE:-0} == 1 ]]; then
    ratio "dtf .ifc bzip2" "bzip2 -9"
    ratio "ftd .ifc bzip2" "bzip2 -d"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
