#!/usr/bin/env bash
# build.sh [DIR [cmake options...]]: configures and builds one tree. A tree is
# configured when it is new, and again whenever options are given, so that a
# tree made earlier takes them up (an unchanged configuration rebuilds nothing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
jobs=$(nproc)
if [ ! -f "$root/$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@"
fi
cmake --build "$root/$dir" -j "$jobs"
