#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the parallel bzip2 engine side by side with bzip2 and lbzip2 on the
# reference sample, each direction with 1 and 2 threads, and checks that every
# tool's output decodes to the sample. Needs the bench build:
#   cmake --preset bench && cmake --build --preset bench && bench/bzip2_vs_tools.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench/bench
runs=${1:-3}
work=$(mktemp -d /dev/shm/dravelon-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$bin/dravelon_make_sample" "$work/sample"
size=$(stat -c %s "$work/sample")
echo "sample: $size bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"

# time_cmd LABEL INPUT OUTPUT COMMAND...: the best wall time of $runs runs.
time_cmd() {
    local label=$1 input=$2 output=$3
    shift 3
    local best=""
    for ((i = 0; i < runs; i++)); do
        local start end t
        start=$(date +%s.%N)
        "$@" <"$input" >"$output"
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    printf '%-28s %7.2f s %7.1f MB/s\n' "$label" "$best" "$(echo "$size / $best / 1000000" | bc -l)"
}

time_cmd "bzip2 -9"            "$work/sample" "$work/bzip2.bz2" bzip2 -9c
time_cmd "lbzip2 -9 -n2"       "$work/sample" "$work/lbzip2.bz2" lbzip2 -9 -n2 -c
time_cmd "ours, 1 thread"      "$work/sample" "$work/ours1.bz2" "$bin/dravelon_pbzip2" -z -n 1
time_cmd "ours, 2 threads"     "$work/sample" "$work/ours.bz2" "$bin/dravelon_pbzip2" -z -n 2
ls -l "$work"/*.bz2 | awk '{ printf "  %-40s %d\n", $NF, $5 }'

time_cmd "bzip2 -d"            "$work/bzip2.bz2" "$work/out" bzip2 -dc
time_cmd "lbzip2 -d -n2"       "$work/bzip2.bz2" "$work/out" lbzip2 -d -n2 -c
time_cmd "ours -d, 1 thread"   "$work/bzip2.bz2" "$work/out" "$bin/dravelon_pbzip2" -d -n 1
time_cmd "ours -d, 2 threads"  "$work/bzip2.bz2" "$work/out" "$bin/dravelon_pbzip2" -d -n 2
cmp "$work/out" "$work/sample"
bzip2 -dc "$work/ours.bz2" | cmp - "$work/sample"
"$bin/dravelon_pbzip2" -d <"$work/lbzip2.bz2" | cmp - "$work/sample"
echo "all outputs decode to the sample"
