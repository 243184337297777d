#!/bin/sh
# Installs the Debian packages that building, running and testing Tolmek need.
# Safe to run again: apt-get skips what is already there.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES="
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libfontconfig-dev libmpv-dev libzip-dev libmnl-dev libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  fonts-noto-core fonts-dejavu-core
  xvfb xauth xdotool x11-utils imagemagick twm
  nginx vlc-bin vlc-plugin-base icecast2 ffmpeg mpv pulseaudio pulseaudio-utils
  iproute2 util-linux procps python3 python3-pytest python3-pil python3-numpy
"
$SUDO apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $PACKAGES
