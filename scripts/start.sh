#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program. Until the IDE
# exists, the main program is the console host running a short demonstration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" build
exec "$root/build/bin/numora_console" --engine-print "$root/scripts/demo.m"
