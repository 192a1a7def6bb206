#!/usr/bin/env bash
# Checks that every C and C++ source of the tree keeps the layout of the root's
# .clang-format; names the files that do not (format them with clang-format -i).
# Build trees (build*/) and the version history are not sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
find . \( -path './build*' -o -path ./.git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) \
  -print0 | sort -z | xargs -0 clang-format --dry-run --Werror
