#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times making a bootable FAT32 stick with the program against the standard
# tools doing the same work, on a loop device backed by a file in memory
# (/dev/shm) of MIB MiB (default 1024):
#
#   dravelon --boot-disk DEVICE --files DIR --fat 32 --any-bus --yes
#       partition table, FAT32 file system, boot code, the three MS-DOS files
#   sfdisk + mkfs.fat -F 32 + mcopy + mattrib
#       the same partition, a FAT32 file system of the same cluster size in it,
#       the same three files copied in and marked read-only, hidden, system
#
# Both end with the device's buffers written out. Each figure is the best wall
# time of RUNS runs (default three); the device is filled with noise before
# every run, as a used stick would be. Peak memory comes from /usr/bin/time.
# Other work on the machine skews the figures: the load is printed before and
# after. Needs root (loop devices) and builds the bench preset first unless
# NOBUILD=1:
#   sudo bench/bootdisk_vs_tools.sh [RUNS] [MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench
program=${PROGRAM:-$bin/dravelon/dravelon}
runs=${1:-3}
mib=${2:-1024}
if [[ ${NOBUILD:-0} != 1 ]]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target dravelon >/dev/null
fi
[[ -x $program ]] || {
    echo "the bench build has no program: $program" >&2
    exit 2
}

work=$(mktemp -d /dev/shm/dravelon-bootdisk-bench-XXXXXX)
loop=""
cleanup() {
    [[ -n $loop ]] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

truncate -s "${mib}M" "$work/stick"
loop=$(losetup -f --show "$work/stick")
mkdir "$work/files"
head -c 222390 /dev/urandom >"$work/files/IO.SYS"
printf '[Paths]\r\nWinDir=C:\\WINDOWS\r\n' >"$work/files/MSDOS.SYS"
head -c 93890 /dev/urandom >"$work/files/COMMAND.COM"
mkdir -p "$work/config/Kelvane Software"
printf '[Settings]\nApplication\\PlaySound=0\n' >"$work/config/Kelvane Software/Dravelon.ini"
export XDG_CONFIG_HOME=$work/config MTOOLS_SKIP_CHECK=1

# The partition the program makes of a stick of whole 512-sector cylinders:
# from the second track (32 sectors) to the end, less that track.
start=32
sectors=$((mib * 2048 - start))
cluster=8 # the program's cluster size for 256 MiB to 8 GiB

echo "device: $loop, $mib MiB in /dev/shm; partition of $sectors sectors at $start, FAT32, $cluster sectors per cluster"
echo "cpus: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg)"

tools() {
    printf 'label: dos\nstart=%d, size=%d, type=c, bootable\n' "$start" "$sectors" |
        sfdisk -q --no-reread --no-tell-kernel "$loop" >/dev/null
    mkfs.fat -F 32 -s "$cluster" -S 512 -h "$start" -g 16/32 -n "BOOT DISK" --offset "$start" "$loop" \
        "$((sectors / 2))" >/dev/null
    mcopy -i "$loop@@$((start * 512))" "$work/files/IO.SYS" "$work/files/MSDOS.SYS" "$work/files/COMMAND.COM" ::
    mattrib -i "$loop@@$((start * 512))" +r +h +s ::IO.SYS ::MSDOS.SYS ::COMMAND.COM
    blockdev --flushbufs "$loop"
}

declare -A seconds
measure() { # measure LABEL EXPECTED-EXIT-CODE COMMAND...
    local label=$1 expected=$2
    shift 2
    local best="" rss=0
    for ((i = 0; i < runs; i++)); do
        head -c $((8 << 20)) /dev/urandom | dd of="$loop" bs=1M conv=fsync status=none
        blockdev --flushbufs "$loop"
        local start_time end_time t r status=0
        start_time=$(date +%s.%N)
        /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>"$work/stderr" </dev/null || status=$?
        end_time=$(date +%s.%N)
        if ((status != expected)); then
            echo "$label failed (exit code $status):" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        t=$(echo "$end_time - $start_time" | bc -l)
        r=$(tail -1 "$work/rss")
        ((r > rss)) && rss=$r
        if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    seconds[$label]=$best
    printf '%-44s %7.3f s %8d KiB peak RSS\n' "$label" "$best" "$rss"
}

measure "dravelon --boot-disk --fat 32" 1 "$program" --boot-disk "$loop" --files "$work/files" --fat 32 --any-bus --yes
# What the program made passes the tool's check, as the tools' own does.
dd if="$loop" of="$work/partition" bs=512 skip="$start" count="$sectors" status=none
fsck.fat -n "$work/partition" >/dev/null
export -f tools
export loop start sectors cluster work
measure "sfdisk + mkfs.fat -F 32 + mcopy + mattrib" 0 bash -c tools
dd if="$loop" of="$work/partition" bs=512 skip="$start" count="$sectors" status=none
fsck.fat -n "$work/partition" >/dev/null

printf '\ntools time / our time: %.2f (above 1: the program is faster)\n' \
    "$(echo "${seconds["sfdisk + mkfs.fat -F 32 + mcopy + mattrib"]} / ${seconds["dravelon --boot-disk --fat 32"]}" | bc -l)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
