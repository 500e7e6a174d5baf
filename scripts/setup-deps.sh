#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Idempotent: quick when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3
  libxerces-c-dev libxml2-utils
  libssl-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev ffmpeg
  libx264-dev libx265-dev
  libspandsp-dev
  qt6-base-dev qt6-webengine-dev libjs-leaflet
  libopenal-dev
  desktop-file-utils
  libavahi-compat-libdnssd-dev libavahi-client-dev avahi-daemon avahi-utils dbus
  fonts-dejavu-core fonts-liberation fonts-nanum fonts-ipafont-gothic
  iproute2
  gstreamer1.0-tools gstreamer1.0-plugins-base-apps gstreamer1.0-plugins-good gstreamer1.0-plugins-bad python3-srt
  xvfb libxtst-dev openbox
  fonts-material-design-icons-iconfont python3-fonttools
)
# The fuzzers (DVR_FUZZ, scripts/fuzz.sh) need clang and its fuzzer runtime; nothing else does.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
