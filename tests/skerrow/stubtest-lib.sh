#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared pieces of the scripts that run the stub as a recipient would: loop
# devices, self-extracting image files made by the main program, an X server
# without a screen, and key presses. Source it; it sets a trap that undoes what
# it started (only what it started: its own loop devices and processes).
#
# Callers set DRAVELON (the main program, which carries the stub).

STUBTEST_DIR=$(mktemp -d "${TMPDIR:-/tmp}/stubtest.XXXXXX")
STUBTEST_LOOPS=()
STUBTEST_PIDS=()

stubtest_cleanup() {
  local pid loop
  for pid in "${STUBTEST_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${STUBTEST_PIDS[@]}"; do
    wait "$pid" 2>/dev/null
  done
  for loop in "${STUBTEST_LOOPS[@]}"; do
    losetup -d "$loop" 2>/dev/null
  done
  rm -rf "$STUBTEST_DIR"
}
trap stubtest_cleanup EXIT

# Skips the test (ctest counts exit code 77 as skipped).
skip() {
  echo "SKIPPED: $*"
  exit 77
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

need_root() {
  [ "$(id -u)" -eq 0 ] || skip "needs root for loop devices and mount namespaces"
  command -v losetup >/dev/null || skip "losetup is missing"
  unshare -m true 2>/dev/null || skip "mount namespaces are not available"
}

# A file of `mib` MiB behind a new loop device, whose path is left in LOOP (not
# printed: the device must be recorded by this shell, not by a subshell, to be
# detached at the end). With "partitioned", one FAT32 partition from sector
# 2048 filled with random bytes; otherwise zeros.
make_loop() {
  local name=$1 mib=$2 kind=${3:-empty}
  local file="$STUBTEST_DIR/$name.img"
  truncate -s "${mib}M" "$file"
  if [ "$kind" = partitioned ]; then
    printf 'label: dos\nstart=2048, type=c\n' | sfdisk -q "$file" >/dev/null || fail "sfdisk $file"
    dd if=/dev/urandom of="$file" bs=1M seek=1 count=$((mib - 2)) conv=notrunc status=none
  fi
  LOOP=$(losetup -f --show -P "$file") || skip "no free loop device"
  STUBTEST_LOOPS+=("$LOOP")
}

# Makes a self-extracting image file of `device` with the main program:
# make_exe <device> <exe> [settings file]. The main program reads its settings
# from a private folder.
make_exe() {
  local device=$1 exe=$2 settings=${3:-}
  local args=(/dtf /i "$device" /o "$exe")
  [ -n "$settings" ] && args+=(/s "$settings")
  # The command line's exit code is 1 when the operation completed.
  XDG_CONFIG_HOME="$STUBTEST_DIR/config" "$DRAVELON" "${args[@]}" </dev/null >"$STUBTEST_DIR/dtf.log" 2>&1
  [ $? -eq 1 ] || fail "$DRAVELON ${args[*]}: $(cat "$STUBTEST_DIR/dtf.log")"
}

# A command that runs `cmd` in a private mount namespace in which the block
# devices named are the only ones the system shows: the stub offers exactly
# these drives, whatever other loop devices the machine has. Sets the array
# ISOLATED: isolated_command "loop7 loop7p1" cmd... ; "${ISOLATED[@]}" &
# (started so, the background process is the command itself, which can be
# ended by its process number).
isolated_command() {
  local pairs="" name
  for name in $1; do
    pairs="$pairs $name=$(readlink -f "/sys/class/block/$name")"
  done
  shift
  ISOLATED=(unshare -m sh -c '
    pairs=$1; shift
    mount -t tmpfs none /sys/class/block || exit 99
    for pair in $pairs; do ln -s "${pair#*=}" "/sys/class/block/${pair%%=*}"; done
    exec "$@"' sh "$pairs" "$@")
}

# Runs a command so, in the foreground.
isolated() {
  isolated_command "$@"
  "${ISOLATED[@]}"
}

# The kernel names of a loop device and its partitions ("loop7 loop7p1").
kernel_names() {
  local name
  name=$(basename "$1")
  (cd /sys/class/block && ls -d "$name" "$name"p* 2>/dev/null) | tr '\n' ' '
}

# An X server without a screen; sets DISPLAY.
start_x() {
  command -v Xvfb >/dev/null || skip "Xvfb is missing"
  command -v xdotool >/dev/null || skip "xdotool is missing"
  local fifo="$STUBTEST_DIR/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$STUBTEST_DIR/xvfb.log" &
  STUBTEST_PIDS+=($!)
  local number
  read -r -t 10 number <"$fifo" || fail "Xvfb did not start: $(cat "$STUBTEST_DIR/xvfb.log")"
  export DISPLAY=":$number"
  # Dialogs get their frames and titles as on a desktop, where a window
  # manager is there.
  if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    STUBTEST_PIDS+=($!)
  fi
  export NO_AT_BRIDGE=1
}

# Waits until `count` visible windows whose title matches `regex` exist (or,
# with count 0, none does); fails after `seconds`.
wait_windows() {
  local regex=$1 count=$2 seconds=${3:-20}
  local deadline=$((SECONDS + seconds)) found
  while :; do
    found=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | wc -l)
    if { [ "$count" -eq 0 ] && [ "$found" -eq 0 ]; } || { [ "$count" -gt 0 ] && [ "$found" -ge "$count" ]; }; then
      return 0
    fi
    [ $SECONDS -ge $deadline ] && fail "waited $seconds s for $count window(s) named $regex, found $found"
    sleep 0.1
  done
}

# The visible windows whose title matches `regex`, one number a line, sorted.
window_ids() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | sort
}

# Gives window `id` the keyboard focus and waits until it has it: key presses
# sent before a window manager has focused a new window would be lost.
focus_window() {
  local id=$1 deadline=$((SECONDS + 10))
  while [ "$(xdotool getwindowfocus 2>/dev/null)" != "$id" ]; do
    xdotool windowactivate "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null
    [ $SECONDS -ge $deadline ] && fail "window $id does not take the focus"
    sleep 0.1
  done
}

# Waits until a window matching `regex` appears that is not among `before`
# (from window_ids), focuses it and sets NEW_WINDOW to it.
wait_new_window() {
  local regex=$1 before=$2 seconds=${3:-20}
  local deadline=$((SECONDS + seconds)) id
  while :; do
    for id in $(window_ids "$regex"); do
      if ! printf '%s\n' "$before" | grep -qx "$id"; then
        NEW_WINDOW=$id
        focus_window "$id"
        return 0
      fi
    done
    [ $SECONDS -ge $deadline ] && fail "waited $seconds s for a new window named $regex"
    sleep 0.1
  done
}

# Runs the stub in a window with only `devices` to offer and focuses it; sets
# stub_pid and main_window.
start_gui() {
  local devices=$1 file=$2
  isolated_command "$devices" "$file"
  "${ISOLATED[@]}" >"$STUBTEST_DIR/stub.log" 2>&1 &
  stub_pid=$!
  STUBTEST_PIDS+=("$stub_pid")
  wait_new_window '^Skerrow$' "$(window_ids '^Skerrow$')"
  main_window=$NEW_WINDOW
}

# Presses `key` in the wizard, waits for the dialog it opens and focuses that.
open_dialog() {
  local before
  before=$(window_ids '^Skerrow$')
  focus_window "$main_window"
  keys "$1"
  wait_new_window '^Skerrow$' "$before"
}

# Cancel, answered Yes: the stub ends; sets code to its exit code.
cancel_wizard() {
  open_dialog alt+c
  keys alt+y
  wait_exit "$stub_pid"
  code=$exit_code
}

# Presses keys in the window that has the focus, with a pause for the stub to
# redraw.
keys() {
  local key
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.3
  done
}

# Waits for process `pid` (started by this shell) to end within `seconds`;
# sets exit_code to its exit code.
wait_exit() {
  local pid=$1 seconds=${2:-20}
  local deadline=$((SECONDS + seconds))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "process $pid did not end within $seconds s"
    sleep 0.1
  done
  wait "$pid"
  exit_code=$?
}
