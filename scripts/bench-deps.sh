#!/usr/bin/env bash
# Installs the references the benchmarks run beside the engine (the Lua 5.4
# interpreter, FFTW 3), only when one is missing. Only bench programs use
# them; nothing of the system links them.
set -euo pipefail
pkgs=(lua5.4 libfftw3-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
