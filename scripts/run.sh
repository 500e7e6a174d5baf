#!/usr/bin/env bash
# Installs what is missing, builds and starts the main program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja ${CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/bin/Zezoz2" ]; then
  exec "$build/bin/Zezoz2" "$@"
fi
if [ -x "$build/bin/QuvelCallback2" ]; then
  echo "The main program Zezoz2 is not part of the build yet; starting the notification program QuvelCallback2."
  exec "$build/bin/QuvelCallback2" "$@"
fi
echo "The build is done, but no program is part of it yet: nothing to start."
