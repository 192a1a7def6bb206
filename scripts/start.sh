#!/usr/bin/env bash
# Installs what is missing, builds, and starts the IDE. Without a display the
# IDE cannot open its window: the console host runs a short demonstration
# through the engine instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/bin/numo" "$@"
fi
echo "start.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); running the console host instead." >&2
exec "$root/build/bin/numora_console" --engine-print "$root/scripts/demo.m"
