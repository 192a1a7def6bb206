#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer trees, and
# runs the whole test suite in both (the normal tree's includes test_numox_tsan,
# the engine control's stress test under ThreadSanitizer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
# The test tree is built without debug information (the same -O2 code as the default
# build type otherwise): it roughly halves link time and keeps CI short on small machines.
# Both trees treat warnings as errors: a change that brings one in fails here.
bash "$root/scripts/build.sh" build -DNUMORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
bash "$root/scripts/build.sh" build-asan -DNUMORA_WERROR=ON -DNUMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
status=0
# The normal run keeps the screenshots of typical plots in build/screenshots as artefacts.
(cd "$root/build" && NUMORA_SCREENSHOT_DIR="$root/build/screenshots" ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=1
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)" --timeout 900) || status=1
exit $status
