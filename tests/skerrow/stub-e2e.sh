#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The stub run as a recipient runs it: a self-extracting image file made by the
# main program from a loop disk, run in a window (under Xvfb, driven with
# xdotool) or on a terminal, writing a second loop disk. The stub only sees
# the test's own loop devices (a private mount namespace).
#
# usage: stub-e2e.sh <case> <build folder>
# Cases: gui-write, gui-post-action, terminal-write, preview-never-writes, cut-file-refused,
# minimal-environment, second-start, stub-copied-whole, installed-program, preview-set, update-check.
set -uo pipefail
case_name=$1
build=$2
DRAVELON="$build/dravelon/dravelon"
MAKE_PREVIEW="$build/tests/skerrow/makepreviewstub"
STUB="$build/skerrow/skerrow"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=stubtest-lib.sh
. "$here/stubtest-lib.sh"
export XDG_RUNTIME_DIR="$STUBTEST_DIR/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
exe="$STUBTEST_DIR/stick.exe"

# The terminal wizard with the given steps; prints its exit code.
run_terminal() {
  local devices=$1 file=$2
  shift 2
  isolated "$devices" python3 "$here/drive-terminal.py" "$STUBTEST_DIR/terminal.log" 30 "$@" -- \
    env -u DISPLAY -u WAYLAND_DISPLAY "$file"
  echo $?
}

no_sanitizer_reports() {
  if grep -q "ERROR: AddressSanitizer\|runtime error:" "$1"; then
    cat "$1" >&2
    fail "the stub's run reported a sanitizer error"
  fi
}

case "$case_name" in
gui-write)
  need_root
  start_x
  make_loop src 16 partitioned
  src=$LOOP
  make_loop dst 16
  dst=$LOOP
  make_exe "$src" "$exe"
  start_gui "$(kernel_names "$dst")" "$exe"
  keys Return          # welcome page: Next
  keys alt+a alt+n     # licence: accepted, Next
  open_dialog alt+r    # main page: Create
  keys alt+y           # "This will overwrite the content of ..."
  # The progress dialog, then the success notice.
  deadline=$((SECONDS + 60))
  until cmp -s "$src" "$dst" && [ -z "$(window_ids '^Progress')" ] &&
    [ "$(window_ids '^Skerrow$' | wc -l)" -ge 2 ]; do
    [ $SECONDS -ge $deadline ] && fail "the write did not end: $(cat "$STUBTEST_DIR/stub.log")"
    sleep 0.2
  done
  wait_new_window '^Skerrow$' "$main_window"
  keys Return          # "... was successfully created."
  wait_windows '^Skerrow$' 1
  cancel_wizard        # "This will exit the Skerrow. ..."
  [ "$code" -eq 0 ] || fail "the stub ended with $code"
  cmp "$src" "$dst" || fail "the written disk differs from the source"
  no_sanitizer_reports "$STUBTEST_DIR/stub.log"
  ;;

gui-post-action)
  need_root
  start_x
  make_loop src 16 partitioned
  src=$LOOP
  make_loop dst 16
  dst=$LOOP
  # Only the main page, no overwrite question, and the stub ends after the write.
  cat >"$STUBTEST_DIR/quick.ssf" <<SSF
<?xml version="1.0" encoding="UTF-8"?>
<SELFEXESET version="004">
<WELCOMEWINDOW><DISPLAYWINDOW>0</DISPLAYWINDOW></WELCOMEWINDOW>
<LICENSEWINDOW><DISPLAYWINDOW>0</DISPLAYWINDOW></LICENSEWINDOW>
<OPTIONS>
<CONFIRMOVERWRITE>0</CONFIRMOVERWRITE>
<SESSIONRESTART>1</SESSIONRESTART>
</OPTIONS>
</SELFEXESET>
SSF
  make_exe "$src" "$exe" "$STUBTEST_DIR/quick.ssf"
  start_gui "$(kernel_names "$dst")" "$exe"
  keys alt+r           # Create, on the first page
  deadline=$((SECONDS + 60))
  until cmp -s "$src" "$dst" && [ -z "$(window_ids '^Progress')" ] &&
    [ "$(window_ids '^Skerrow$' | wc -l)" -ge 2 ]; do
    [ $SECONDS -ge $deadline ] && fail "the write did not end: $(cat "$STUBTEST_DIR/stub.log")"
    sleep 0.2
  done
  wait_new_window '^Skerrow$' "$main_window"
  keys Return          # "... was successfully created."
  wait_exit "$stub_pid"
  [ "$exit_code" -eq 1 ] || fail "the stub ended with $exit_code, not with the post action's 1"
  no_sanitizer_reports "$STUBTEST_DIR/stub.log"
  ;;

terminal-write)
  need_root
  make_loop src 16 partitioned
  src=$LOOP
  make_loop dst 16
  dst=$LOOP
  make_exe "$src" "$exe"
  # Welcome: 1 Next. Licence: 1 accept, 4 Next. Main page (one drive): 4
  # Create, y, then 6 Cancel, y.
  code=$(run_terminal "$(kernel_names "$dst")" "$exe" \
    "Your choice (1-3):=>1" "Your choice (1-5):=>1" "Your choice (1-6):=>4" \
    "Your choice (1-6):=>4" "Do you want to continue? [y/N]=>y" "was successfully created." \
    "Your choice (1-6):=>6" "Do you want to continue? [y/N]=>y")
  cat "$STUBTEST_DIR/terminal.log"
  [ "$code" -eq 0 ] || fail "the terminal wizard ended with $code"
  grep -q "100 %  16.00 MB of 16.00 MB" "$STUBTEST_DIR/terminal.log" || fail "no progress line"
  cmp "$src" "$dst" || fail "the written disk differs from the source"
  no_sanitizer_reports "$STUBTEST_DIR/terminal.log"
  ;;

preview-never-writes)
  need_root
  start_x
  make_loop dst 16
  dst=$LOOP
  "$MAKE_PREVIEW" "$DRAVELON" "$exe" || fail "no preview file"
  before=$(sha256sum <"$dst")
  # The terminal: the main page offers no Create.
  code=$(run_terminal "$(kernel_names "$dst")" "$exe" "Your choice (1-3):=>1" "Your choice (1-5):=>1" \
    "Your choice (1-6):=>4" "Your choice (1-5):=>5" "Do you want to continue? [y/N]=>y")
  cat "$STUBTEST_DIR/terminal.log"
  [ "$code" -eq 0 ] || fail "the terminal wizard ended with $code"
  grep -q ") Create" "$STUBTEST_DIR/terminal.log" && fail "the preview offers Create"
  # The window: the last button reads Preview and does nothing, whatever is pressed.
  start_gui "$(kernel_names "$dst")" "$exe"
  keys Return alt+a alt+n
  keys alt+p alt+r
  sleep 1
  [ "$(window_ids '^Skerrow$' | wc -l)" -eq 1 ] || fail "the preview asked something"
  cancel_wizard
  [ "$code" -eq 0 ] || fail "the stub ended with $code"
  [ "$(sha256sum <"$dst")" = "$before" ] || fail "the preview wrote to the disk"
  no_sanitizer_reports "$STUBTEST_DIR/stub.log"
  ;;

cut-file-refused)
  need_root
  make_loop src 8 partitioned
  src=$LOOP
  make_exe "$src" "$exe"
  size=$(stat -c %s "$exe")
  check() {
    local what=$1 file=$2 text=$3
    chmod +x "$file"
    env -u DISPLAY -u WAYLAND_DISPLAY "$file" </dev/null >"$STUBTEST_DIR/out.log" 2>&1
    local code=$?
    [ "$code" -eq 0 ] || fail "$what: exit code $code"
    grep -qF "$text" "$STUBTEST_DIR/out.log" || fail "$what: $(cat "$STUBTEST_DIR/out.log")"
    grep -q "Your choice" "$STUBTEST_DIR/out.log" && fail "$what: the wizard started"
    no_sanitizer_reports "$STUBTEST_DIR/out.log"
  }
  head -c $((size - 164)) "$exe" >"$STUBTEST_DIR/no-trailer.exe"
  check "trailer cut off" "$STUBTEST_DIR/no-trailer.exe" "does not contain a valid image file signature."
  # Cut in the middle of the image (a file cut inside the stub's own program is
  # refused by the system's program loader before the stub can say anything).
  stub_size=$(stat -c %s "$STUB.stripped")
  head -c $(((size + stub_size) / 2)) "$exe" >"$STUBTEST_DIR/half.exe"
  check "cut in the image" "$STUBTEST_DIR/half.exe" "does not contain a valid image file signature."
  cp "$STUB" "$STUBTEST_DIR/alone"
  check "the stub alone" "$STUBTEST_DIR/alone" "is the Skerrow wizard alone."
  ;;

minimal-environment)
  need_root
  start_x
  make_loop dst 8
  dst=$LOOP
  make_loop src 8 partitioned
  src=$LOOP
  make_exe "$src" "$exe"
  # Neither Qt nor the other libraries of the main program can be loaded, and
  # the environment holds nothing but the display and a search path.
  hide=$(ls /usr/lib/x86_64-linux-gnu/libQt6*.so* /usr/lib/x86_64-linux-gnu/libdivsufsort*.so* \
    /usr/lib/x86_64-linux-gnu/libisal*.so* /usr/lib/x86_64-linux-gnu/libpugixml*.so* 2>/dev/null | tr '\n' ' ')
  [ -n "$hide" ] || fail "no main program libraries found to hide"
  isolated_command "$(kernel_names "$dst")" sh -c 'for f in $1; do mount --bind /dev/null "$f" || exit 98; done
    shift; exec env -i DISPLAY="$DISPLAY" NO_AT_BRIDGE=1 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "$@"' \
    sh "$hide" "$exe"
  "${ISOLATED[@]}" >"$STUBTEST_DIR/stub.log" 2>&1 &
  stub_pid=$!
  STUBTEST_PIDS+=("$stub_pid")
  wait_new_window '^Skerrow$' ""
  main_window=$NEW_WINDOW
  cancel_wizard
  [ "$code" -eq 0 ] || fail "the stub ended with $code: $(cat "$STUBTEST_DIR/stub.log")"
  ;;

second-start)
  need_root
  start_x
  make_loop src 8 partitioned
  src=$LOOP
  make_exe "$src" "$exe"
  cp "$exe" "$STUBTEST_DIR/other.exe"
  start_gui "" "$exe"
  # Another self-extracting file started meanwhile ends at once, quietly.
  start=$SECONDS
  isolated "" "$STUBTEST_DIR/other.exe" >"$STUBTEST_DIR/second.log" 2>&1
  code=$?
  [ "$code" -eq 0 ] || fail "the second start ended with $code"
  [ $((SECONDS - start)) -lt 10 ] || fail "the second start waited"
  sleep 1
  [ "$(window_ids '^Skerrow$' | wc -l)" -eq 1 ] || fail "a second wizard opened"
  kill -0 "$stub_pid" || fail "the first wizard ended"
  cancel_wizard
  [ "$code" -eq 0 ] || fail "the first wizard ended with $code"
  ;;

stub-copied-whole)
  need_root
  make_loop src 8 partitioned
  src=$LOOP
  built="$STUB.stripped"
  size=$(stat -c %s "$built")
  make_exe "$src" "$exe"
  # The file begins with the stub as it was built, byte for byte.
  cmp -n "$size" "$exe" "$built" || fail "the stub in the file is not the one built"
  # With the administrator's level asked for, only the level's field differs.
  cat >"$STUBTEST_DIR/admin.ssf" <<SSF
<?xml version="1.0" encoding="UTF-8"?>
<SELFEXESET version="004">
<OPTIONS>
<EXECUTIONLEVEL>2</EXECUTIONLEVEL>
</OPTIONS>
</SELFEXESET>
SSF
  make_exe "$src" "$STUBTEST_DIR/admin.exe" "$STUBTEST_DIR/admin.ssf"
  differing=$(cmp -l -n "$size" "$STUBTEST_DIR/admin.exe" "$built" | wc -l)
  [ "$differing" -gt 0 ] && [ "$differing" -le 32 ] || fail "$differing bytes of the stub differ"
  grep -aq "requireAdministrator" "$STUBTEST_DIR/admin.exe" || fail "no requireAdministrator in the file"
  ;;

installed-program)
  need_root
  "${CMAKE:-cmake}" --install "$build" --prefix "$STUBTEST_DIR/prefix" >"$STUBTEST_DIR/install.log" 2>&1 ||
    fail "install: $(cat "$STUBTEST_DIR/install.log")"
  DRAVELON="$STUBTEST_DIR/prefix/bin/dravelon"
  make_loop src 8 partitioned
  src=$LOOP
  make_exe "$src" "$exe"
  code=$(run_terminal "" "$exe" "Your choice (1-3):=>3" "Do you want to continue? [y/N]=>y")
  [ "$code" -eq 0 ] || fail "the file made by the installed program: $(cat "$STUBTEST_DIR/terminal.log")"
  grep -q "contains a 8.00 MB image file" "$STUBTEST_DIR/terminal.log" || fail "$(cat "$STUBTEST_DIR/terminal.log")"
  ;;

preview-set)
  # The main program's Preview Set: a chosen settings file's wizard runs as a
  # process of its own from a private temporary folder while the main window
  # waits hidden; afterwards the folder is gone and the window is back.
  start_x
  export XDG_CONFIG_HOME="$STUBTEST_DIR/config" TMPDIR="$STUBTEST_DIR/tmp"
  mkdir -p "$XDG_CONFIG_HOME/Kelvane Software" "$TMPDIR"
  printf '[Info]\nVersion=%s\n[Settings]\nApplication\\PlaySound=0\n' "$("$DRAVELON" --version | cut -d' ' -f2)" \
    >"$XDG_CONFIG_HOME/Kelvane Software/Dravelon.ini"
  ssf="$STUBTEST_DIR/shown.ssf"
  # A welcome picture of a colour no theme has, to be found on the screen.
  picture="$STUBTEST_DIR/welcome.png"
  convert -size 60x296 xc:'#ff00ff' "$picture" || skip "ImageMagick's convert is missing"
  # Administrator rights asked for: a preview never asks, as it cannot write.
  cat >"$ssf" <<SSF
<?xml version="1.0" encoding="UTF-8"?>
<SELFEXESET version="004">
<WINDOWS><CUSTOMPICTURE>1</CUSTOMPICTURE><PICTUREPATH>$picture</PICTUREPATH></WINDOWS>
<WELCOMEWINDOW><DISPLAYWINDOW>1</DISPLAYWINDOW><WINDOWHEADING>Hello from the preview</WINDOWHEADING></WELCOMEWINDOW>
<ABOUTBOX><PRODUCTNAME>Preview Product</PRODUCTNAME><WINDOWTITLE>About The Preview</WINDOWTITLE></ABOUTBOX>
<OPTIONS><EXECUTIONLEVEL>2</EXECUTIONLEVEL></OPTIONS>
</SELFEXESET>
SSF
  "$DRAVELON" >"$STUBTEST_DIR/app.log" 2>&1 &
  app=$!
  STUBTEST_PIDS+=("$app")
  wait_new_window '^Dravelon$' "" 60
  dravelon_window=$NEW_WINDOW
  keys ctrl+p
  wait_new_window '^Open Skerrow Settings File$' "" 30
  xdotool type --delay 20 "$ssf"
  keys Return
  # The wizard's window carries the product name of the chosen file.
  wait_new_window '^Preview Product$' "" 60
  main_window=$NEW_WINDOW
  [ "$(window_ids '^Dravelon$' | wc -l)" -eq 0 ] || fail "the main window stayed visible during the preview"
  shopt -s nullglob
  previews=("$TMPDIR"/Dravelon-preview-*/Dravelon*.exe)
  [ "${#previews[@]}" -eq 1 ] || fail "expected one preview file, found: ${previews[*]}"
  [ "$(stat -c %a "${previews[0]}")" = 700 ] || fail "the preview file's mode is $(stat -c %a "${previews[0]}")"
  [ "$(stat -c %a "$(dirname "${previews[0]}")")" = 700 ] || fail "the preview folder is not private"
  pgrep -f pkexec >/dev/null && fail "the preview asked for administrator rights"
  # The welcome page draws the chosen picture.
  sleep 1
  import -window "$main_window" "$STUBTEST_DIR/welcome-shot.png" || fail "no screenshot of the preview"
  magenta=$(convert "$STUBTEST_DIR/welcome-shot.png" -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' \
    -format '%[fx:mean*w*h]' info:)
  echo "welcome picture: $magenta pixels of its colour"
  [ "${magenta%.*}" -ge 1000 ] || fail "the welcome page does not show the chosen picture ($magenta pixels)"
  # Its menu opens the about box under the file's title.
  before=$(window_ids '^About The Preview$')
  keys F10 Return
  wait_new_window '^About The Preview$' "$before"
  keys Return
  wait_windows '^About The Preview$' 0
  # Cancel and Yes end the preview; the main window comes back and the
  # preview's folder is gone.
  focus_window "$main_window"
  before=$(window_ids '^Preview Product$')
  keys alt+c
  wait_new_window '^Preview Product$' "$before"
  keys alt+y
  wait_windows '^Preview Product$' 0
  sleep 1
  kill -0 "$app" 2>/dev/null || fail "the main program ended with the preview: $(cat "$STUBTEST_DIR/app.log")"
  wait_windows '^Dravelon$' 1 30
  for _ in $(seq 50); do [ -z "$(ls -A "$TMPDIR")" ] && break; sleep 0.1; done
  [ -z "$(ls -A "$TMPDIR")" ] || fail "the preview left $(ls -R "$TMPDIR")"
  focus_window "$dravelon_window"
  keys alt+f x
  wait_exit "$app"
  [ "$exit_code" -eq 0 ] || fail "the main program ended with $exit_code: $(cat "$STUBTEST_DIR/app.log")"
  no_sanitizer_reports "$STUBTEST_DIR/app.log"
  ;;

update-check)
  # The update page asks a server on the loopback interface (on a port of its
  # own choice) in the background; a forced newer version shows its dialog
  # and keeps the wizard on the page, so that Next asks again.
  need_root
  start_x
  python3 - "$STUBTEST_DIR/port" "$STUBTEST_DIR/requests" <<'PY' >"$STUBTEST_DIR/server.log" 2>&1 &
import http.server, sys
DOCUMENT = (b"# the latest release\nLATESTVERSION=2.0\nFORCEUPDATE=1\nWINDOWTITLE=Version #VERSION# is out\n"
            b"WINDOWINFO=Version #VERSION# writes faster.\\nPlease download it before you go on.\n"
            b"DOWNLOADTEXT=Download version #VERSION#\nDOWNLOADURL=https://example.org/rescue-#VERSION#.exe\n")
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + " " + self.headers.get("User-Agent", "") + "\n")
        self.send_response(200)
        self.send_header("Content-Length", str(len(DOCUMENT)))
        self.end_headers()
        self.wfile.write(DOCUMENT)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_port))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
PY
  STUBTEST_PIDS+=($!)
  for _ in $(seq 100); do [ -s "$STUBTEST_DIR/port" ] && break; sleep 0.1; done
  [ -s "$STUBTEST_DIR/port" ] || fail "the update server did not start: $(cat "$STUBTEST_DIR/server.log")"
  port=$(cat "$STUBTEST_DIR/port")
  cat >"$STUBTEST_DIR/update.ssf" <<SSF
<?xml version="1.0" encoding="UTF-8"?>
<SELFEXESET version="004">
<WELCOMEWINDOW><DISPLAYWINDOW>0</DISPLAYWINDOW></WELCOMEWINDOW>
<LICENSEWINDOW><DISPLAYWINDOW>0</DISPLAYWINDOW></LICENSEWINDOW>
<UPDATEWINDOW><DISPLAYWINDOW>1</DISPLAYWINDOW><INFOURL>127.0.0.1:$port/updateinfo.txt</INFOURL><VERSION>1.0</VERSION></UPDATEWINDOW>
</SELFEXESET>
SSF
  "$MAKE_PREVIEW" "$DRAVELON" "$exe" "$STUBTEST_DIR/update.ssf" || fail "no file with an update page"
  start_gui "" "$exe"
  for round in 1 2; do
    before=$(window_ids '^Version 2\.0 is out$')
    focus_window "$main_window"
    keys alt+n
    wait_new_window '^Version 2\.0 is out$' "$before"
    if [ -n "${SCREENSHOT_DIR:-}" ] && [ "$round" = 1 ]; then
      import -window "$NEW_WINDOW" "$SCREENSHOT_DIR/stub-update-available.png"
    fi
    keys Return
    wait_windows '^Version 2\.0 is out$' 0
  done
  [ "$(wc -l <"$STUBTEST_DIR/requests")" -eq 2 ] || fail "requests: $(cat "$STUBTEST_DIR/requests")"
  grep -qx "/updateinfo.txt Skerrow Wizard" "$STUBTEST_DIR/requests" || fail "requests: $(cat "$STUBTEST_DIR/requests")"
  cancel_wizard
  [ "$code" -eq 0 ] || fail "the stub ended with $code"
  no_sanitizer_reports "$STUBTEST_DIR/stub.log"
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASSED: $case_name"
