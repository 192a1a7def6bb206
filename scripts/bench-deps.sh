#!/usr/bin/env bash
# Installs the references the benchmarks run beside the engine (the Lua 5.4
# interpreter, FFTW 3, SciPy for the filter design), only when one is missing.
# Only bench programs use them; nothing of the system links them.
set -euo pipefail
bash "$(dirname "$0")/install-missing.sh" lua5.4 libfftw3-dev python3-scipy
