#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Wyndra need.
# Idempotent: says nothing and installs nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libosmesa6-dev
  libcurl4-openssl-dev libfreexl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gfortran xvfb xauth xdotool x11-utils
  clang lld libclang-rt-dev
  openbox   # the window manager of the placement tests
  locales   # the decimal-comma locale of the locale tests
  ffmpeg    # makes a movie of the simulation's captured frames
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests run the program under a locale that writes a decimal comma. Listed
# in /etc/locale.gen, it stays when the locales package regenerates the rest.
if ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  echo "setup: making the locale de_DE.UTF-8"
  if ! grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
