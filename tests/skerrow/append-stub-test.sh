#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The build step that appends the stub to the main program, on two small
# programs: the result is the stripped program followed by the stripped stub,
# each with its debug information kept apart; and a program or a stub too large
# for the search window stops the build with a message.
#
# usage: append-stub-test.sh <cmake> <objcopy> <AppendStub.cmake> <program> <stub>
set -eu
cmake=$1 objcopy=$2 script=$3 program=$4 stub=$5
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

prepare() {
  cp "$program" "$dir/main"
  cp "$stub" "$dir/stub"
}
append() {
  "$cmake" -DPROGRAM="$dir/main" -DSTUB="$dir/stub" -DOBJCOPY="$objcopy" -DLIMIT="$1" -P "$script" >"$dir/log" 2>&1
}

prepare
append 67108864 || { cat "$dir/log"; echo "appending failed"; exit 1; }
main_size=$(stat -c %s "$dir/main")
stub_size=$(stat -c %s "$dir/stub.stripped")
# The program is stripped (it gained only its debug link) and the stub follows it.
[ "$stub_size" -lt "$(stat -c %s "$stub")" ] || { echo "the stub was not stripped"; exit 1; }
[ -s "$dir/main.debug" ] && [ -s "$dir/stub.debug" ] || { echo "no debug files"; exit 1; }
tail -c "$stub_size" "$dir/main" | cmp - "$dir/stub.stripped" || { echo "the stub is not at the end"; exit 1; }
head -c $((main_size - stub_size)) "$dir/main" >"$dir/own"
readelf --string-dump=.gnu_debuglink "$dir/own" 2>/dev/null | grep -q "main.debug" || {
  echo "the program has no debug link"
  exit 1
}

# Too small a window for the program, then for the stub (the larger of the two).
own=$((main_size - stub_size))
[ "$stub_size" -gt $((own + 64)) ] || { echo "the test needs a stub larger than the program"; exit 1; }
for case in "$((own - 1)) is too large" "$((stub_size - 1)) is larger than"; do
  limit=${case%% *}
  text=${case#* }
  prepare
  if append "$limit"; then
    echo "a limit of $limit bytes did not stop the build"
    exit 1
  fi
  grep -q "$text" "$dir/log" || { cat "$dir/log"; echo "no \"$text\" for a limit of $limit"; exit 1; }
done
echo PASSED
