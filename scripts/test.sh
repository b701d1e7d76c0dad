#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian machine, checks that every C++ file is formatted, builds
# everything with AddressSanitizer and UndefinedBehaviorSanitizer, and runs the
# whole test suite; then builds the fuzz targets with clang and fuzzes each for a
# short while (DRAVELON_FUZZ_SECONDS, default 20). Fails when a file is not
# formatted, any test fails or the fuzzing finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
cmake --preset test
cmake --build --preset test
# No strict_string_checks: the X keyboard library under Qt's xcb platform hands
# strndup a buffer without a terminating zero, which that check reports as an
# overflow in every window test, though strndup never reads past its bound.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
# Leaks are errors, except what D-Bus and fontconfig keep until a window
# program ends (none of it ours).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/gui/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --preset test -j "$(nproc)"

cmake --preset fuzz -DDRAVELON_FUZZ_SECONDS="${DRAVELON_FUZZ_SECONDS:-20}"
cmake --build --preset fuzz
ctest --preset fuzz -j "$(nproc)"
