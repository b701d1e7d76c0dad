#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what the stub links: every shared library it needs (readelf -d) must be
# one that every Linux desktop has, and no strong symbol of the main program's
# own libraries may be defined in it.
#
# usage: check-stub-links.sh <stub> <sanitized: 0 or 1> <main program archive>...
set -eu
stub=$1
sanitized=$2
shift 2

status=0

# glibc, the GTK 3 stack with GLib, GIO, cairo, pango and gdk-pixbuf, and the
# system libraries of disks and the web.
allowed='^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux[-a-z0-9_.]*\.so\.[0-9]+'
allowed="$allowed"'|libgtk-3\.so\.0|libgdk-3\.so\.0|libatk-1\.0\.so\.0|libglib-2\.0\.so\.0|libgobject-2\.0\.so\.0'
allowed="$allowed"'|libgio-2\.0\.so\.0|libgmodule-2\.0\.so\.0|libcairo\.so\.2|libcairo-gobject\.so\.2'
allowed="$allowed"'|libpango-1\.0\.so\.0|libpangocairo-1\.0\.so\.0|libharfbuzz\.so\.0|libgdk_pixbuf-2\.0\.so\.0'
allowed="$allowed"'|libudev\.so\.1|libblkid\.so\.1|libcurl\.so\.4|libcurl-gnutls\.so\.4)$'
# A build with sanitizers needs their run-time libraries.
if [ "$sanitized" = 1 ]; then
  allowed="$allowed|^(libasan\.so\.[0-9]+|libubsan\.so\.[0-9]+)$"
fi

needed=$(readelf -d "$stub" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "readelf shows no shared library in $stub: is it a dynamic executable?"
  exit 1
fi
for library in $needed; do
  if ! printf '%s\n' "$library" | grep -Eq "$allowed"; then
    echo "the stub needs $library, which a recipient's desktop may not have"
    status=1
  fi
done

# Strong definitions only: inline functions and template instances are weak and
# may be shared by both programs.
strong() {
  nm --defined-only -g "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u
}
stub_symbols=$(mktemp)
trap 'rm -f "$stub_symbols"' EXIT
strong "$stub" >"$stub_symbols"
if [ ! -s "$stub_symbols" ]; then
  echo "nm shows no symbols in $stub"
  exit 1
fi
for archive in "$@"; do
  found=$(strong "$archive" | comm -12 - "$stub_symbols")
  if [ -n "$found" ]; then
    echo "the stub holds code of $(basename "$archive"):"
    printf '%s\n' "$found" | head -20
    status=1
  fi
done
exit $status
