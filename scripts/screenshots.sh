#!/usr/bin/env bash
# Takes pictures of the IDE's main window after a session with a plot, on a
# virtual X display, so a person can look at them (they are not compared).
# Usage: scripts/screenshots.sh [output directory]   (default: build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshots}
bash "$root/scripts/install-missing.sh" xvfb xauth
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j3 --target numo_shots
mkdir -p "$out"
out=$(cd "$out" && pwd)
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/bin/numo_shots" "$out"
