#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program on a pseudo-terminal and answers it as a person would: each
# step waits for a text to appear in what the program wrote (after the text
# the step before waited for) and then types a line.
#
# usage: drive-terminal.py <transcript> <seconds per step> <step>... -- <program> [args...]
# A step is "TEXT=>ANSWER"; "TEXT" alone only waits; "TEXT=>^D" hangs up, which
# ends the input. Exits with the program's exit code, or 124 when a text did
# not appear in time (the transcript tells where). With DRIVE_TERMINAL_TIMING
# set, it prints how many milliseconds passed from the program's start until
# the first step's text appeared.
import os
import pty
import select
import sys
import time


def main():
    transcript_path, seconds = sys.argv[1], float(sys.argv[2])
    split = sys.argv.index("--")
    steps = [(s.split("=>", 1) + [""])[:2] for s in sys.argv[3:split]]
    command = sys.argv[split + 1:]
    started = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    output = b""
    seen = 0
    with open(transcript_path, "wb") as transcript:
        def read(timeout):
            nonlocal output
            ready, _, _ = select.select([fd], [], [], timeout)
            if not ready:
                return True
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            output += data
            transcript.write(data)
            transcript.flush()
            return True

        for text, answer in steps:
            deadline = time.monotonic() + seconds
            while output.find(text.encode(), seen) < 0:
                if time.monotonic() > deadline or not read(0.1):
                    transcript.write(f"\n[drive-terminal: no '{text}' within {seconds} s]\n".encode())
                    os.kill(pid, 9)
                    os.waitpid(pid, 0)
                    return 124
            if seen == 0 and os.environ.get("DRIVE_TERMINAL_TIMING"):
                print(f"{(time.monotonic() - started) * 1000:.0f}", flush=True)
            seen = output.find(text.encode(), seen) + len(text)
            if answer == "^D":
                os.close(fd)
                _, status = os.waitpid(pid, 0)
                return os.waitstatus_to_exitcode(status)
            if answer:
                os.write(fd, (answer + "\n").encode())
        deadline = time.monotonic() + seconds
        while read(0.1):
            if time.monotonic() > deadline:
                transcript.write(b"\n[drive-terminal: the program did not end]\n")
                os.kill(pid, 9)
                break
        _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status) if status else 0


sys.exit(main())
