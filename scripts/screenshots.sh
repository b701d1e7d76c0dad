#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Photographs the program's windows on a private X server (Xvfb), as a person
# sees them, into PNG files for a look before a dialog is called done:
#   main-read.png         the main window as it opens (Read mode), with a loop disk listed
#   main-write.png        Write mode, showing an image handed over by a second start
#   main-read-large.png   the same window with a larger font (144 dpi)
#   progress.png          the progress dialog mid-way (a command line started from the desktop)
#   first-run-notice.png  the notice of the first start for a user without disk access
#   bootwizard-[123].png  the Boot Disk Wizard's three pages on played USB sticks, and
#   bootwizard-large-[123].png the same with a larger font (144 dpi); taken by the test
#                         build's bootwizard_pictures (PICTURES names another), skipped
#                         when it has not been built
#   file-type-associations.png  the file type dialog that follows that notice
#   settings-*.png        every page of the settings dialog, disk-info-physical.png,
#                         disk-info-logical.png, bad-sectors.png, about.png and
#                         commandline-help.png: taken by the test build's
#                         menus_pictures (MENU_PICTURES names another), skipped
#                         when it has not been built
#   check-for-updates.png, feedback.png (and -large- at 144 dpi)  the version history
#                         from a loopback server and the feedback form; taken by the
#                         test build's web_pictures (WEB_PICTURES names another),
#                         skipped when it has not been built
#   ssfeditor-[1-10].png  the wizard settings editor's ten pages, and ssfeditor-large-[1-10].png
#                         with a larger font; taken by the test build's ssfeditor_pictures
#                         (EDITOR_PICTURES names another), skipped when it has not been built
#   stub-update-available.png  the stub's update-available dialog, from the update-check
#                         run of tests/skerrow/stub-e2e.sh on the test build (skipped
#                         without it)
# Needs root (a loop disk to list and read, and a user without disk access for
# the notice). Builds the release preset first unless PROGRAM names a program.
#   sudo scripts/screenshots.sh [OUTPUT-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
program=${PROGRAM:-}
if [[ -z $program ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target dravelon >/dev/null
  program=build/release/dravelon/dravelon
fi
program=$(realpath "$program")
[[ $(id -u) -eq 0 ]] || { echo "screenshots.sh needs root (a loop disk, another user)" >&2; exit 2; }
for tool in Xvfb xdotool import sfdisk; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool (scripts/install-deps.sh)" >&2; exit 2; }
done
mkdir -p "$out"

work=$(mktemp -d)
chmod 755 "$work"
xvfb="" loop="" pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  [[ -n $loop ]] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_FONT_DPI
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Kelvane Software"
# No sounds; bzip2 (slow enough to be photographed mid-way); the notice of the first start already seen.
printf '[Info]\nVersion=%s\n[Settings]\nApplication\\PlaySound=0\nCompression\\CompressionMethod=0\n' \
  "$("$program" --version | cut -d' ' -f2)" >"$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini"

# A 64 MiB disk with one FAT partition, half of it random data.
truncate -s 64M "$work/disk"
printf 'label: dos\nstart=2048, type=c, bootable\n' | sfdisk -q "$work/disk"
dd if=/dev/urandom of="$work/disk" bs=1M seek=32 count=32 conv=notrunc status=none
loop=$(losetup -f --show -P "$work/disk")

# waitwindow NAME-PATTERN: the id of the first window whose name matches.
waitwindow() {
  local id=""
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window named $1" >&2
  return 1
}
shot() { # shot WINDOW FILE, once the window has kept its size for half a second
  local before="" now=""
  for _ in $(seq 40); do
    sleep 0.5
    now=$(xdotool getwindowgeometry "$1" 2>/dev/null | tail -1 || true)
    [[ -n $now && $now == "$before" ]] && break
    before=$now
  done
  import -window "$1" "$out/$2"
  echo "$out/$2"
}
closewindow() { # File > Exit from the keyboard
  xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers alt+f
  sleep 0.3
  xdotool key --clearmodifiers x
}

# The image the Write panel shows, read from the disk before any window is open.
"$program" /dtf /i "$loop" /o "$work/stick.ifc" /d "USB stick, photographed" </dev/null >/dev/null 2>&1 || true

"$program" >"$work/main.log" 2>&1 &
main=$!
pids+=("$main")
window=$(waitwindow '^Dravelon$')
shot "$window" main-read.png
"$program" "$work/stick.ifc" >/dev/null 2>&1
shot "$window" main-write.png
closewindow "$window"
wait "$main" || true

QT_FONT_DPI=144 "$program" >"$work/large.log" 2>&1 &
large=$!
pids+=("$large")
window=$(waitwindow '^Dravelon$')
shot "$window" main-read-large.png
closewindow "$window"
wait "$large" || true

# A command line without a terminal shows its progress in the dialog.
"$program" /dtf /i "$loop" /o "$work/slow.ifc" </dev/null >/dev/null 2>"$work/progress.log" &
pids+=($!)
window=$(waitwindow '^Progress \[')
for _ in $(seq 200); do
  name=$(xdotool getwindowname "$window" 2>/dev/null || true)
  [[ $name =~ \[([0-9]+)\ % && ${BASH_REMATCH[1]} -ge 20 ]] && break
  sleep 0.1
done
shot "$window" progress.png

# The first start as a user who may not open the disks.
user=nobody
home=$work/home-$user
mkdir -p "$home/config" "$home/run"
chmod 700 "$home/run"
chown -R "$user" "$home"
runuser -u "$user" -- env DISPLAY="$DISPLAY" HOME="$home" XDG_CONFIG_HOME="$home/config" \
  XDG_RUNTIME_DIR="$home/run" "$program" >"$work/notice.log" 2>&1 &
pids+=($!)
notice=$(waitwindow '^Dravelon$')
shot "$notice" first-run-notice.png
# Its OK leads to the file type dialog of the same first start.
xdotool windowfocus "$notice" 2>/dev/null || true
sleep 0.3
xdotool key --clearmodifiers Return
associations=$(waitwindow '^File Type Associations$')
shot "$associations" file-type-associations.png

# The Boot Disk Wizard needs a USB stick, which a loop disk cannot play: the
# test build's picture program opens it on sticks played from files.
pictures=${PICTURES:-build/test/tests/gui/bootwizard_pictures}
if [[ -x $pictures ]]; then
  export LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan.supp
  QT_QPA_PLATFORM=xcb "$pictures" "$out"
  mkdir -p "$work/large"
  QT_QPA_PLATFORM=xcb QT_FONT_DPI=144 "$pictures" "$work/large" >/dev/null
  for n in 1 2 3; do
    mv "$work/large/bootwizard-$n.png" "$out/bootwizard-large-$n.png"
    echo "$out/bootwizard-large-$n.png"
  done
else
  echo "no $pictures: build the test preset's bootwizard_pictures for the wizard's pages" >&2
fi

# The settings pages and the information dialogs, on a played disk.
menu_pictures=${MENU_PICTURES:-build/test/tests/gui/menus_pictures}
if [[ -x $menu_pictures ]]; then
  export LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan.supp
  QT_QPA_PLATFORM=xcb "$menu_pictures" "$out"
else
  echo "no $menu_pictures: build the test preset's menus_pictures for the settings pages and information dialogs" >&2
fi

# The version history and the feedback form, with a loopback server for the history.
web_pictures=${WEB_PICTURES:-build/test/tests/gui/web_pictures}
if [[ -x $web_pictures ]]; then
  export LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan.supp
  QT_QPA_PLATFORM=xcb "$web_pictures" "$out"
  mkdir -p "$work/web-large"
  QT_QPA_PLATFORM=xcb QT_FONT_DPI=144 "$web_pictures" "$work/web-large" >/dev/null
  for name in check-for-updates feedback; do
    mv "$work/web-large/$name.png" "$out/$name-large.png"
    echo "$out/$name-large.png"
  done
else
  echo "no $web_pictures: build the test preset's web_pictures for the version history and the feedback form" >&2
fi

# The wizard settings editor's pages, from the test build's picture program.
editor_pictures=${EDITOR_PICTURES:-build/test/tests/gui/ssfeditor_pictures}
if [[ -x $editor_pictures ]]; then
  export LSAN_OPTIONS=suppressions=$PWD/tests/gui/lsan.supp
  QT_QPA_PLATFORM=xcb "$editor_pictures" "$out"
  mkdir -p "$work/editor-large"
  QT_QPA_PLATFORM=xcb QT_FONT_DPI=144 "$editor_pictures" "$work/editor-large" >/dev/null
  for n in $(seq 10); do
    mv "$work/editor-large/ssfeditor-$n.png" "$out/ssfeditor-large-$n.png"
    echo "$out/ssfeditor-large-$n.png"
  done
else
  echo "no $editor_pictures: build the test preset's ssfeditor_pictures for the editor's pages" >&2
fi

# The stub's update-available dialog, shown by a run of the stub against an
# update server on the loopback interface.
if [[ -x build/test/tests/skerrow/makepreviewstub && -x build/test/dravelon/dravelon ]]; then
  SCREENSHOT_DIR=$out tests/skerrow/stub-e2e.sh update-check "$PWD/build/test" >/dev/null &&
    echo "$out/stub-update-available.png"
else
  echo "no test build of the stub: build the test preset's dravelon and makepreviewstub for the update dialog" >&2
fi
