#!/usr/bin/env bash
# Takes pictures for a person to look at (they are never compared): typical plots,
# contours and surfaces rendered in graph windows, and the IDE's main window after a
# session with a plot and stopped in the debugger with the Stack and Variables windows open, and
# the sample container's two forms after its demonstration, on a virtual X display.
# Usage: scripts/screenshots.sh [output folder]   (default: build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
bash "$root/scripts/install-missing.sh" xvfb xauth
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target test_engine_graphics numo_shots test_sample
mkdir -p "$out"
xvfb=(xvfb-run -a -s "-screen 0 1280x800x24")
(cd "$root/tests/engine/graphics" &&
  NUMORA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$root/build/bin/test_engine_graphics" \
    --gtest_filter='*TypicalPlotsRenderToPictures*:SurfacePictures*')
QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$root/build/bin/numo_shots" "$out"
(cd "$root/tests/sample" &&
  NUMORA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb "${xvfb[@]}" "$root/build/bin/test_sample" \
    --gtest_filter='*TheDemonstrationRunsFromTheCommandWindow*')
ls -l "$out"/*.png
