#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when any tracked C++ source or header differs from what clang-format
# makes of it with the tree's .clang-format, and shows where. The tree holds no
# generated or third-party C++ files; templates that CMake fills in (*.cpp.in)
# are not C++ until then and are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 --no-run-if-empty clang-format --dry-run -Werror; then
  echo "check-format: the files above are not formatted; run clang-format -i on them" >&2
  exit 1
fi
