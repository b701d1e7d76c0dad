#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# xvfb-window-test.sh PROGRAM
# The real program on a real X server (Xvfb): its window is found by its
# title; a second start with an image path ends at once with 0 and hands the
# path over; the window is closed with File > Exit from the keyboard, and the
# Write panel's history it saves on closing holds the handed-over path. Skips
# (exit 77) where Xvfb or xdotool is missing.
set -u
program=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

dir=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; [[ -f $dir/app.log ]] && sed 's/^/  program: /' "$dir/app.log" >&2; exit 1; }

# A server of its own, on a display number it chooses itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $dir/display ]] && break; sleep 0.1; done
[[ -s $dir/display ]] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
export DISPLAY=":$(head -1 "$dir/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# In a sanitizer build: the X11 keyboard library copies strings with strndup
# from buffers that are not terminated, which the strict string checks take
# for an overflow although strndup reads no further than its bound.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
# Its own runtime and configuration folders: no other window of the program is found.
export XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Kelvane Software"
# The first start of this version already seen: no associations dialog before the window.
printf '[Info]\nVersion=%s\n[Settings]\nApplication\\PlaySound=0\n' "$("$program" --version | cut -d' ' -f2)" \
  >"$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini"

"$program" >"$dir/app.log" 2>&1 &
app=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Dravelon$' 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before its window showed"
  sleep 0.1
done
[[ -n $window ]] || fail "no window titled Dravelon"
echo "window $window on $DISPLAY"

# A raw dump of a floppy disk is an image file the window can describe.
image=$dir/floppy.img
head -c 1474560 /dev/zero >"$image"
timeout 60 "$program" "$image" >"$dir/second.log" 2>&1
code=$?
[[ $code -eq 0 ]] || fail "the second start ended with $code: $(cat "$dir/second.log")"
[[ -s $dir/second.log ]] && fail "the second start printed: $(cat "$dir/second.log")"
kill -0 "$app" 2>/dev/null || fail "the first window ended"

# File > Exit, by its keys.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers x
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "File > Exit did not end the program"
wait "$app"
code=$?
app=""
[[ $code -eq 0 ]] || fail "the program ended with $code"

grep -qF "Write%20Image%20File0=$image" "$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini" ||
  grep -qF "Write Image File0=$image" "$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini" ||
  fail "the Write panel did not show the handed-over path: $(cat "$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini")"
echo "the handed-over path was in the Write panel"

# A command line started from the desktop (no terminal) without the file it
# needs: its help comes up as the Commandline Help dialog, and its OK ends the
# program with 0 (nothing was done).
"$program" /cfi </dev/null >"$dir/help.log" 2>&1 &
app=$!
help=""
for _ in $(seq 300); do
  help=$(xdotool search --onlyvisible --name '^Commandline Help$' 2>/dev/null | head -1)
  [[ -n $help ]] && break
  kill -0 "$app" 2>/dev/null || fail "the command line ended without its help: $(cat "$dir/help.log")"
  sleep 0.1
done
[[ -n $help ]] || fail "no window titled Commandline Help"
xdotool windowfocus --sync "$help" 2>/dev/null || xdotool windowfocus "$help"
sleep 0.5
xdotool key --clearmodifiers Return
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "OK did not close the Commandline Help"
wait "$app"
code=$?
app=""
[[ $code -eq 0 ]] || fail "the command line with its help ended with $code"
echo "the Commandline Help came up for an incomplete command line"
