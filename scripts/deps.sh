#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev libglu1-mesa-dev libegl-dev
  libx11-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
  # Mesa's EGL and software rasteriser: contexts need no GPU and no X server.
  libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  # A virtual X server for the tests that open a real window; the start-up
  # test learns from the server's damage events that the program has drawn.
  xvfb xauth libxdamage-dev
  # The desktop program: Qt 6 Widgets on xcb, GIF screen shots through MagickCore.
  # The image module: image files and filters through MagickCore, grey TIFFs
  # through libtiff.
  qt6-base-dev libmagickcore-6.q16-dev libtiff-dev
  "$@"
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
