#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# expect-run.sh CODE STREAM TEXT COMMAND [ARGS...]
# Runs COMMAND without a terminal (standard input from /dev/null) and fails
# unless it exits with CODE and its STREAM (stdout or stderr) holds TEXT
# (a fixed string; empty TEXT checks nothing).
set -u
expected=$1 stream=$2 text=$3
shift 3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$@" >"$dir/stdout" 2>"$dir/stderr" </dev/null
code=$?
status=0
if [ "$code" -ne "$expected" ]; then
  echo "exit code $code, expected $expected" >&2
  status=1
fi
if [ -n "$text" ] && ! grep -qF -- "$text" "$dir/$stream"; then
  echo "$stream does not hold: $text" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "--- stdout:" >&2; cat "$dir/stdout" >&2
  echo "--- stderr:" >&2; cat "$dir/stderr" >&2
fi
exit "$status"
