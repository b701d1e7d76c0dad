#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Photographs every page of the stub's wizard as a recipient sees it, under
# Xvfb: the welcome page with the built-in and with a custom picture, the
# licence, update and main pages, the main page while it writes, and the about
# box, each also with a larger font. Needs root (loop devices), Xvfb, xdotool
# and ImageMagick; a window manager (openbox) gives the dialogs their frames.
#
# usage: scripts/stub-screenshots.sh [build folder] [output folder]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
out=${2:-$root/build/screenshots}
DRAVELON="$build/dravelon/dravelon"
# shellcheck source=../tests/skerrow/stubtest-lib.sh
. "$root/tests/skerrow/stubtest-lib.sh"
need_root
start_x
command -v import >/dev/null || skip "ImageMagick's import is missing"
mkdir -p "$out"
export XDG_RUNTIME_DIR="$STUBTEST_DIR/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# A custom welcome picture of an author's own.
convert -size 164x296 gradient:'#f6d365'-'#fda085' -fill '#ffffff80' -draw 'circle 82,120 82,40' \
  -fill '#7a3b12' -font DejaVu-Sans-Bold -pointsize 20 -gravity south -annotate +0+30 'ACME' \
  "$STUBTEST_DIR/custom.png"
cat >"$STUBTEST_DIR/custom.ssf" <<SSF
<?xml version="1.0" encoding="UTF-8"?>
<SELFEXESET version="004">
<WINDOWS>
<CUSTOMPICTURE>1</CUSTOMPICTURE>
<PICTUREPATH>$STUBTEST_DIR/custom.png</PICTUREPATH>
</WINDOWS>
<WELCOMEWINDOW>
<DISPLAYWINDOW>1</DISPLAYWINDOW>
<WINDOWHEADING>Welcome to the ACME rescue stick.</WINDOWHEADING>
<WINDOWTEXT>This file holds a #UNCOMPRESSEDSIZE# image of the ACME rescue stick, made on #CREATIONDATE#.&#13;
&#13;
Everything on the stick you choose will be replaced.</WINDOWTEXT>
</WELCOMEWINDOW>
<UPDATEWINDOW>
<DISPLAYWINDOW>1</DISPLAYWINDOW>
</UPDATEWINDOW>
<MAINWINDOW>
<WINDOWHEADING1>Create the ACME rescue stick</WINDOWHEADING1>
</MAINWINDOW>
</SELFEXESET>
SSF

# Random data compressed with bzip2 writes slowly enough to be photographed.
mkdir -p "$STUBTEST_DIR/config/Kelvane Software"
printf '[Settings]\nCompression\\CompressionMethod=0\n' >"$STUBTEST_DIR/config/Kelvane Software/Dravelon.ini"
make_loop src 48 partitioned
src=$LOOP
make_loop dst 48
dst=$LOOP
make_exe "$src" "$STUBTEST_DIR/default.exe"
make_exe "$src" "$STUBTEST_DIR/custom.exe" "$STUBTEST_DIR/custom.ssf"

shot() {
  sleep 0.6
  import -window root "$STUBTEST_DIR/screen.png"
  # The windows' area, with a margin.
  convert "$STUBTEST_DIR/screen.png" -trim -bordercolor black -border 8 "$out/$1.png"
  echo "$out/$1.png"
}

run() {
  local exe=$1 prefix=$2
  start_gui "$(kernel_names "$dst")" "$exe"
  shot "$prefix-welcome"
  if [ "$prefix" != custom ]; then
    keys Return
    shot "$prefix-licence"
    keys alt+a alt+n
    shot "$prefix-main"
    open_dialog alt+r
    keys alt+y
    wait_windows '^Progress' 1 30
    sleep 2
    shot "$prefix-main-writing"
    deadline=$((SECONDS + 120))
    until [ -z "$(window_ids '^Progress')" ]; do
      [ $SECONDS -ge $deadline ] && fail "the write did not end"
      sleep 0.5
    done
    wait_new_window '^Skerrow$' "$main_window"
    shot "$prefix-main-written"
    keys Return
  else
    keys Return alt+a alt+n
    shot "$prefix-update"
    open_dialog alt+n
    shot "$prefix-update-notice"
    keys Return
    shot "$prefix-main"
    # The about box, from the menu in the title bar.
    focus_window "$main_window"
    keys F10 Down Return
    wait_windows '^About' 1
    shot "$prefix-about"
    keys Return
  fi
  cancel_wizard
}

run "$STUBTEST_DIR/default.exe" default
run "$STUBTEST_DIR/custom.exe" custom
# The same with a larger font, as a user who needs one sets it.
mkdir -p "$STUBTEST_DIR/gtk/gtk-3.0"
printf '[Settings]\ngtk-font-name=DejaVu Sans 13\n' >"$STUBTEST_DIR/gtk/gtk-3.0/settings.ini"
XDG_CONFIG_HOME="$STUBTEST_DIR/gtk" run "$STUBTEST_DIR/default.exe" large
