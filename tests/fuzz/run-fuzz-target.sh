#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes one target for a bounded time, starting from its stored inputs, and
# fails on any finding (crash, sanitizer report, leak, broken promise, an input
# that takes more than 10 s, more than 2 GiB in all or 1 GiB in one
# allocation). The input that found it is left in WORK/NAME/artifacts/.
#
# usage: run-fuzz-target.sh PROGRAM NAME SOURCE_DIR WORK_DIR SECONDS [libFuzzer options...]
set -euo pipefail
program=$1
name=$2
source_dir=$3
work=$4/$2
seconds=$5
shift 5

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
# New inputs go into the first folder only; the stored ones stay as they are.
dirs=("$work/corpus")
for d in "$source_dir/corpus/$name" "$source_dir/regressions/$name"; do
  if [ -d "$d" ]; then
    dirs+=("$d")
  fi
done

status=0
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" "${dirs[@]}" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz_$name: finding; reproduce with: $program $work/artifacts/<file>" >&2
  ls -l "$work/artifacts" >&2 || true
fi
exit "$status"
