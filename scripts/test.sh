#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer trees, and
# runs the whole test suite in both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
bash "$root/scripts/build.sh" build
bash "$root/scripts/build.sh" build-asan -DNUMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
status=0
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=1
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)" --timeout 900) || status=1
exit $status
