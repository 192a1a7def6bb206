#!/usr/bin/env bash
# Takes pictures for a person to look at (they are never compared): typical plots,
# contours and surfaces rendered in graph windows, and the IDE's main window after a
# session with a plot and stopped in the debugger with the Stack and Variables windows open, and
# the waveform editor's main window with two waveform windows, a selection and its bottom windows,
# an amplitude window with the output window, and its Edit and D&SP menus open, and the sample
# container's two forms after its demonstration.
# Usage: scripts/screenshots.sh [--xvfb] [output folder]   (default: build/screenshots)
#   Rendered offscreen; with --xvfb on a virtual X display (installing xvfb when missing),
#   which also gives a picture of the whole screen.
# The programs come from the normal tree build/ (configured by scripts/build.sh, as every
# script does, when there is none); only the programs it runs are brought up to date, with
# NUMORA_JOBS jobs (2 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: scripts/screenshots.sh [--xvfb] [output folder]" >&2; exit 2; }
xvfb=0
dir=
for arg in "$@"; do
  case "$arg" in
    --xvfb) xvfb=1 ;;
    -h|--help) usage ;;
    -*) echo "screenshots.sh: unknown option $arg" >&2; usage ;;
    *) [ -z "$dir" ] || usage; dir=$arg ;;
  esac
done
out=$(realpath -m -- "${dir:-$root/build/screenshots}")
NUMORA_JOBS=${NUMORA_JOBS:-2} bash "$root/scripts/build.sh" build test_engine_graphics numo_shots waveform_shots test_sample
mkdir -p "$out"
if [ "$xvfb" = 1 ]; then
  bash "$root/scripts/install-missing.sh" xvfb xauth
  run=(env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24")
else
  run=(env QT_QPA_PLATFORM=offscreen)
fi
(cd "$root/tests/engine/graphics" &&
  NUMORA_SCREENSHOT_DIR="$out" "${run[@]}" "$root/build/bin/test_engine_graphics" \
    --gtest_filter='*TypicalPlotsRenderToPictures*:SurfacePictures*')
"${run[@]}" "$root/build/bin/numo_shots" "$out"
"${run[@]}" "$root/build/bin/waveform_shots" "$out"
(cd "$root/tests/sample" &&
  NUMORA_SCREENSHOT_DIR="$out" "${run[@]}" "$root/build/bin/test_sample" \
    --gtest_filter='*TheDemonstrationRunsFromTheCommandWindow*')
ls -l "$out"/*.png
