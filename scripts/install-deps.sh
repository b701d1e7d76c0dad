#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building and testing Dravelon needs.
# Non-interactive and idempotent: only packages that are missing are installed,
# so a second run on a prepared machine touches nothing and needs no network.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format
  # libraries of the shared code and the main program
  libbz2-dev libdivsufsort-dev libisal-dev libpugixml-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libudev-dev libblkid-dev qt6-base-dev qt6-multimedia-dev
  # the stub: GTK 3 (with GLib and GIO); the static archives it links come with
  # the packages above and libstdc++'s with build-essential
  libgtk-3-dev
  # the stub's update check: an HTTP GET through libcurl
  libcurl4-openssl-dev
  # the desktop's disk service is reached over D-Bus with GIO (GLib)
  libglib2.0-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev locales time python3
  # the fuzz targets: clang with its sanitizer and libFuzzer runtime
  clang libclang-rt-14-dev
  # boot code and the tools that judge our output in system tests
  nasm qemu-system-x86 dosfstools mtools bzip2 lbzip2 util-linux fdisk gdisk
  # the fault disk of the system tests (a FUSE program), and the volumes they
  # mount (ext2/ext4: the CI kernel has no vfat module)
  libfuse3-dev fuse3 e2fsprogs mount
  # downloaded disk images: the decoders' libraries, and the tools that make the tests' files
  liblzma-dev libzstd-dev libzip-dev xz-utils zstd pigz zip
  # the stub run as a recipient runs it: an X server without a screen, key
  # presses, screenshots, a window manager for the dialogs' frames, pkexec for
  # elevation, a private D-Bus for the session manager's test, a pty driver
  xvfb xdotool imagemagick openbox pkexec dbus python3
  # the windows on a real X server in tests and screenshots: fonts to draw with;
  # the window benchmark's arithmetic
  fonts-dejavu-core bc
  # polkit's text agent for the command line (pkttyagent), and the disk service
  # with its bus, polkit and udev that the tests without root start privately
  polkitd udisks2 dbus-daemon udev
  # the file type registration for the current user and the tools that read it back
  shared-mime-info desktop-file-utils xdg-utils libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
