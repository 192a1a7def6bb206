#!/usr/bin/env bash
# Renders a few typical plots in graph windows and keeps them as PNG files
# (default folder build/screenshots) for a person to look at. They run on Qt's
# offscreen platform; with --xvfb they run on a virtual X display instead.
# Usage: scripts/screenshots.sh [--xvfb] [folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
  xvfb=1
  shift
fi
out=$(realpath -m "${1:-$root/build/screenshots}")
mkdir -p "$out"
if [ ! -x "$root/build/bin/test_engine_graphics" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" -j3 --target test_engine_graphics
fi
run=("$root/build/bin/test_engine_graphics" --gtest_filter='*TypicalPlotsRenderToPictures*')
if [ $xvfb = 1 ]; then
  NUMORA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a "${run[@]}"
else
  NUMORA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen "${run[@]}"
fi
ls -l "$out"/*.png
