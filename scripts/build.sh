#!/usr/bin/env bash
# build.sh [TREE [TARGET...]]: configures and builds one of the two trees, all of it or
# the targets named. TREE is build (the default), the normal tree that start.sh runs the
# programs from and the tests run in, or build-asan, the sanitizer tree. Each tree's
# options are listed here once, so every script configures a tree the same way and a
# later script reuses what an earlier one built. A tree is configured when it is new or
# was configured with other options; otherwise it is only brought up to date.
# NUMORA_JOBS sets the number of jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-build}; shift || true
case "$tree" in
  # Warnings are errors in both trees, so a change that brings one in fails at once. The
  # normal tree is built without debug information (the same -O2 code as the default build
  # type otherwise): it roughly halves link time.
  build) options=(-DNUMORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG") ;;
  build-asan) options=(-DNUMORA_WERROR=ON -DNUMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "build.sh: unknown tree $tree (build or build-asan)" >&2; exit 2 ;;
esac
dir=$root/$tree
stamp=$dir/numora-options.txt
wanted=$(printf '%s\n' "${options[@]}")
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${options[@]}"
  printf '%s\n' "$wanted" >"$stamp"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "${NUMORA_JOBS:-$(nproc)}" "${targets[@]}"
