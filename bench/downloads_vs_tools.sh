#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times writing downloaded disk images onto a device side by side with the
# standard pipelines, on the same bytes: a loop device backed by a file in
# memory (/dev/shm), and a sample image of mixed content as a used disk holds
# it (an ext4 file system with system files, then zeros, then random bytes).
#
#   "/ftd /nv" of .img.xz   against  xz -dc -T2      | dd bs=4M oflag=direct
#   "/ftd /nv" of .img.zst  against  zstd -dc        | dd bs=4M oflag=direct
#   "/ftd /nv" of .img.gz   against  pigz -dc        | dd bs=4M oflag=direct
#                                    (and gzip -dc, the slower of the two)
#   "/ftd /nv" of .img.bz2  against  lbzip2 -dc -n2  | dd bs=4M oflag=direct
#   "/ftd /nv" of .zip      against  unzip -p        | dd bs=4M oflag=direct
#   the verify pass         against  cmp of the device with the image
#
# The verify pass is timed as the difference of "/ftd /v" and "/ftd /nv" of
# the plain image, each the best of RUNS runs. Each figure is the best wall
# time of RUNS runs (default one); the device's buffers are dropped before
# every run. Peak memory (maximum resident set) comes from /usr/bin/time. Other
# work on the machine skews the figures: the load is printed before and after.
# Needs root (loop devices, mounting) and builds the bench preset first unless
# NOBUILD=1:
#   sudo bench/downloads_vs_tools.sh [RUNS] [MIB]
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

work=$(mktemp -d /dev/shm/dravelon-downloads-bench-XXXXXX)
loop=""
cleanup() {
    mountpoint -q "$work/mnt" 2>/dev/null && umount "$work/mnt"
    [[ -n $loop ]] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

# The sample: 7/16 file system, 5/16 zeros, the rest random.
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
mv "$work/fs" "$work/disk.img"
truncate -s "$((mib * 1048576))" "$work/disk.img"
dd if=/dev/urandom of="$work/disk.img" bs=1M seek="$((fs_mib + zero_mib))" count="$random_mib" conv=notrunc \
    status=none

# The downloads, as their makers publish them: xz in blocks on two threads (so
# that they decode in parallel too), zstd and gzip at their default levels,
# bzip2 at its best, zip with deflate.
xz -T2 -6 -k -c "$work/disk.img" >"$work/disk.img.xz"
zstd -q -c "$work/disk.img" >"$work/disk.img.zst"
pigz -p 2 -c "$work/disk.img" >"$work/disk.img.gz"
lbzip2 -9 -n2 -c "$work/disk.img" >"$work/disk.img.bz2"
(cd "$work" && zip -q disk.zip disk.img)

truncate -s "$((mib * 1048576))" "$work/device"
loop=$(losetup -f --show "$work/device")
bytes=$(stat -c %s "$work/disk.img")

mkdir -p "$work/config/Kelvane Software"
printf '[Settings]\nApplication\\PlaySound=0\nConfirmation\\WarnDriveType=0\n' \
    >"$work/config/Kelvane Software/Dravelon.ini"
export XDG_CONFIG_HOME=$work/config

echo "device: $loop over $work/device; image: $bytes bytes, $fs_mib MiB ext4 with files, $zero_mib MiB zeros," \
    "$random_mib MiB random"
ls -l "$work"/disk.* | awk '{ printf "  %-48s %12d bytes\n", $NF, $5 }'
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
        # A comparison reads what the write before left on the device.
        [[ $label == cmp* ]] || wipe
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
        [[ $label == cmp* ]] || check "$label"
    done
    seconds[$label]=$best
    printf '%-40s %7.2f s %8.1f MB/s %8d KiB peak RSS\n' "$label" "$best" "$(echo "$bytes / $best / 1000000" | bc -l)" "$rss"
}
ratio() { # ratio OURS BASELINE [TARGET]: baseline time / our time (>1: faster than the baseline)
    printf '  %-38s %5.2f x %-38s %s\n' "$1" "$(echo "${seconds[$2]} / ${seconds[$1]}" | bc -l)" "$2" "${3:-}"
}
# Zeros over the device before each run, so that each write is checked on its own.
wipe() { dd if=/dev/zero of="$loop" bs=4M count="$((mib / 4))" oflag=direct status=none; }
# The device must hold the image after every write.
check() {
    cmp -n "$bytes" "$loop" "$work/disk.img" >/dev/null || {
        echo "$1: the device does not hold the image" >&2
        exit 1
    }
}
into_device() { echo "dd of='$loop' bs=4M oflag=direct status=none"; }

echo
echo "writing each download onto the device"
measure "xz -dc -T2 | dd" sh -c "xz -dc -T2 '$work/disk.img.xz' | $(into_device)"
measure "ftd .img.xz" "$program" /ftd /i "$work/disk.img.xz" /o "$loop" /nv
measure "zstd -dc | dd" sh -c "zstd -q -dc '$work/disk.img.zst' | $(into_device)"
measure "ftd .img.zst" "$program" /ftd /i "$work/disk.img.zst" /o "$loop" /nv
measure "gzip -dc | dd" sh -c "gzip -dc '$work/disk.img.gz' | $(into_device)"
measure "pigz -dc | dd" sh -c "pigz -dc '$work/disk.img.gz' | $(into_device)"
measure "ftd .img.gz" "$program" /ftd /i "$work/disk.img.gz" /o "$loop" /nv
measure "lbzip2 -dc -n2 | dd" sh -c "lbzip2 -dc -n2 '$work/disk.img.bz2' | $(into_device)"
measure "ftd .img.bz2" "$program" /ftd /i "$work/disk.img.bz2" /o "$loop" /nv
measure "unzip -p | dd" sh -c "unzip -p '$work/disk.zip' disk.img | $(into_device)"
measure "ftd .zip" "$program" /ftd /i "$work/disk.zip" /o "$loop" /nv

echo
echo "reading the write back"
measure "ftd .img /nv" "$program" /ftd /i "$work/disk.img" /o "$loop" /nv
measure "ftd .img /v" "$program" /ftd /i "$work/disk.img" /o "$loop" /v
measure "cmp device image" cmp -n "$bytes" "$loop" "$work/disk.img"
verify=$(echo "${seconds[ftd .img /v]} - ${seconds[ftd .img /nv]}" | bc -l)
seconds[verify pass]=$verify
printf '%-40s %7.2f s %8.1f MB/s (the difference of the two writes)\n' "verify pass" "$verify" \
    "$(echo "$bytes / $verify / 1000000" | bc -l)"

echo
echo "throughput against the pipelines (their time / ours; the targets in brackets)"
ratio "ftd .img.xz" "xz -dc -T2 | dd" "[>= 1]"
ratio "ftd .img.zst" "zstd -dc | dd" "[>= 1]"
ratio "ftd .img.gz" "pigz -dc | dd" "[>= 1]"
ratio "ftd .img.gz" "gzip -dc | dd"
ratio "ftd .img.bz2" "lbzip2 -dc -n2 | dd" "[>= 1]"
ratio "ftd .zip" "unzip -p | dd" "[>= 1]"
ratio "verify pass" "cmp device image" "[>= 1]"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
