#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, test and run, when any is missing.
# Needs root or sudo; asks nothing else of the network.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libarchive-dev libarchive-tools xvfb xauth x11-apps x11-utils imagemagick
          dpkg-dev file desktop-file-utils appstream lintian librsvg2-bin man-db
          clang libfuzzer-14-dev libclang-rt-14-dev
          g++-mingw-w64-x86-64 wine wine64 googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
