#!/usr/bin/env bash
# Installs what is missing, builds and starts the main program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM (offscreen runs it without one)." >&2
  exit 1
fi
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja ${CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)" --target Zezoz2
exec "$build/bin/Zezoz2" "$@"
