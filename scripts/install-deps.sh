#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 fonts-wine fonts-liberation fonts-dejavu-core fonts-wqy-microhei
  xvfb xauth x11-utils xdotool imagemagick
  ffmpeg python3 sox
  zlib1g-dev libz-mingw-w64-dev
  googletest libgtest-dev libbenchmark-dev
  clang-16 libclang-rt-16-dev clang-format hyperfine time
  libheif-examples libimage-exiftool-perl strace
  libopenjp2-tools libjxr-tools
  libsox-fmt-base
  wavpack musepack-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "== All required Debian packages are installed."
  exit 0
fi

echo "== Installing missing Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "== Packages installed."
