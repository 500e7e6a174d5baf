#!/usr/bin/env bash
# Builds a fuzz target of tests/fuzz with clang (AddressSanitizer, UndefinedBehaviorSanitizer halting on
# its first report) and runs it over its corpus with its dictionary.
#   scripts/fuzz.sh [target] [minutes]
# target: storage, protocol, theme, language, media, backup, appdata, event, storagegroup, jpeg, imsp, mpeg4, ddns,
# gps, eventlog, imsdevices, or all
# (the default: each in turn).
# minutes: how long each target runs (default 15). Findings land in build-fuzz/fuzz/findings/; add each
# one to tests/fuzz/regressions/ (named by its target's prefix) once it is mended.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
minutes=${2:-15}
all=(storage protocol theme language media backup appdata event storagegroup jpeg imsp mpeg4 ddns gps eventlog imsdevices)
if [ "$target" = all ]; then
  targets=("${all[@]}")
else
  targets=("$target")
fi

bash "$root/scripts/setup-deps.sh" --fuzz
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DDVR_FUZZ=ON -DDVR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 --target fuzz_seeds "${targets[@]/#/fuzz_}"

# The regressions of a target, by the start of their names.
prefixes() {
  case "$1" in
    storage) echo "disk- storage-" ;;
    protocol) echo "live- playback- setup- session-" ;;
    theme) echo "Lnf-" ;;
    language) echo "lng-" ;;
    media) echo "media-" ;;
    backup) echo "backup-" ;;
    appdata) echo "appdata-" ;;
    event) echo "event-" ;;
    storagegroup) echo "group-" ;;
    jpeg) echo "jpeg-" ;;
    imsp) echo "imsp-" ;;
    mpeg4) echo "mpeg4-" ;;
    ddns) echo "ddns-" ;;
    gps) echo "gps-" ;;
    eventlog) echo "eventlog-" ;;
    imsdevices) echo "imsdevices-" ;;
  esac
}

# The fuzzers link the C++ library before the sanitizers' runtime (which still comes before the C library
# and so intercepts its allocations); the link-order check would refuse to start them.
export ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:verify_asan_link_order=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
for t in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$t"
  findings="$build/fuzz/findings"
  mkdir -p "$corpus" "$findings"
  for prefix in $(prefixes "$t"); do
    find "$root/tests/fuzz/regressions" -name "$prefix*" -exec cp -f {} "$corpus/" \;
  done
  # The backup writers read the media target's frames, and the connection dialog's device list is an
  # integration server's reply: their dictionaries serve both.
  dict="$t"
  if [ "$t" = backup ]; then dict=media; fi
  if [ "$t" = imsdevices ]; then dict=imsp; fi
  echo "== fuzz_$t for $minutes minutes"
  "$build/fuzz/fuzz_$t" "$corpus" "$build/fuzz/seeds/$t" \
    -dict="$root/tests/fuzz/dictionaries/$dict.dict" \
    -max_total_time=$((minutes * 60)) -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-"
done
