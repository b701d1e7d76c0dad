#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times whole imaging operations of the program side by side with the standard
# tools on the same bytes: a loop device backed by a file in memory (/dev/shm),
# filled with the reference sample (the benchmarks' 256 MiB sample, repeated).
#
#   "/dtf" into .img, .ifu, .ifc (RLE) and .ifc (bzip2)  against  dd bs=1M of the device
#   "/ftd" of each back onto the device                   against  dd bs=1M conv=fsync
#   the .ifc (bzip2) read                                 against  bzip2 -9, lbzip2 -9 -n2
#
# Each figure is the best wall time of RUNS runs; the device's buffers are
# dropped before every read. Peak memory (maximum resident set) comes from
# /usr/bin/time. Needs root (loop devices) and the bench build:
#   cmake --preset bench && cmake --build --preset bench && sudo bench/operations_vs_tools.sh [RUNS] [MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench
program=$bin/dravelon/dravelon
runs=${1:-3}
mib=${2:-512}
[[ -x $program && -x $bin/bench/dravelon_make_sample ]] || {
    echo "build the bench preset first" >&2
    exit 2
}

work=$(mktemp -d /dev/shm/dravelon-ops-bench-XXXXXX)
loop=""
cleanup() {
    [[ -n $loop ]] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

# The device: the sample repeated up to the device size.
"$bin/bench/dravelon_make_sample" "$work/sample" 256
: >"$work/disk"
while (($(stat -c %s "$work/disk") < mib * 1048576)); do
    cat "$work/sample" >>"$work/disk"
done
truncate -s "$((mib * 1048576))" "$work/disk"
rm "$work/sample"
loop=$(losetup -f --show "$work/disk")
bytes=$(blockdev --getsize64 "$loop")

mkdir -p "$work/config/Kelvane Software"
settings() { # settings COMPRESSIONMETHOD; a raw image names no drive type: no question about it
    printf '[Settings]\nApplication\\PlaySound=0\nCompression\\CompressionMethod=%s\nConfirmation\\WarnDriveType=0\n' \
        "$1" >"$work/config/Kelvane Software/Dravelon.ini"
}
export XDG_CONFIG_HOME=$work/config

echo "device: $loop, $bytes bytes of the reference sample, in /dev/shm"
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
ratio() { # ratio OURS BASELINE: baseline time / our time (>1: faster than the baseline)
    printf '  %-32s %5.2f x %s\n' "$1" "$(echo "${seconds[$2]} / ${seconds[$1]}" | bc -l)" "$2"
}

echo
echo "reading the device"
measure "dd bs=1M (read)" dd if="$loop" of="$work/dd.raw" bs=1M
settings 1
measure "dtf .img" "$program" /dtf /i "$loop" /o "$work/d.img"
measure "dtf .ifu" "$program" /dtf /i "$loop" /o "$work/d.ifu"
measure "dtf .ifc RLE" "$program" /dtf /i "$loop" /o "$work/rle.ifc"
measure "bzip2 -9" sh -c "bzip2 -9 <'$loop' >'$work/tool.bz2'"
measure "lbzip2 -9 -n2" sh -c "lbzip2 -9 -n2 <'$loop' >'$work/ltool.bz2'"
settings 0
measure "dtf .ifc bzip2" "$program" /dtf /i "$loop" /o "$work/bz.ifc"
cmp "$work/d.img" "$work/dd.raw"

echo
echo "writing the device back"
measure "dd bs=1M conv=fsync (write)" dd if="$work/dd.raw" of="$loop" bs=1M conv=fsync
measure "ftd .img" "$program" /ftd /i "$work/d.img" /o "$loop"
measure "ftd .ifu" "$program" /ftd /i "$work/d.ifu" /o "$loop"
measure "ftd .ifc RLE" "$program" /ftd /i "$work/rle.ifc" /o "$loop"
measure "bzip2 -d" sh -c "bzip2 -dc '$work/tool.bz2' | dd of='$loop' bs=1M conv=fsync status=none"
measure "lbzip2 -d -n2" sh -c "lbzip2 -dc -n2 '$work/ltool.bz2' | dd of='$loop' bs=1M conv=fsync status=none"
measure "ftd .ifc bzip2" "$program" /ftd /i "$work/bz.ifc" /o "$loop"
cmp "$loop" "$work/dd.raw"
ls -l "$work"/*.img "$work"/*.ifu "$work"/*.ifc "$work"/*.bz2 | awk '{ printf "  %-44s %12d bytes\n", $NF, $5 }'

echo
echo "throughput against the tools (their time / ours)"
ratio "dtf .img" "dd bs=1M (read)"
ratio "dtf .ifu" "dd bs=1M (read)"
ratio "dtf .ifc RLE" "dd bs=1M (read)"
ratio "dtf .ifc bzip2" "bzip2 -9"
ratio "dtf .ifc bzip2" "lbzip2 -9 -n2"
ratio "ftd .img" "dd bs=1M conv=fsync (write)"
ratio "ftd .ifu" "dd bs=1M conv=fsync (write)"
ratio "ftd .ifc RLE" "dd bs=1M conv=fsync (write)"
ratio "ftd .ifc bzip2" "bzip2 -d"
ratio "ftd .ifc bzip2" "lbzip2 -d -n2"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
