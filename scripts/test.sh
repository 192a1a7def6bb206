#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer trees, checks
# the sources' layout, and runs the whole test suite in both (the normal tree's
# includes test_numox_tsan, the engine control's stress test under
# ThreadSanitizer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
status=0
# The sources keep the layout of the root's .clang-format.
bash "$root/scripts/format-check.sh" || status=1
# The same trees, configured the same way, as every other script builds (build.sh): a
# tree that start.sh built is only brought up to date.
bash "$root/scripts/build.sh" build
bash "$root/scripts/build.sh" build-asan
# The normal run keeps the screenshots of typical plots in build/screenshots as artefacts.
(cd "$root/build" && NUMORA_SCREENSHOT_DIR="$root/build/screenshots" ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=1
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)" --timeout 900) || status=1
exit $status
