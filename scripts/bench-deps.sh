#!/usr/bin/env bash
# Installs the references the benchmarks run beside the engine (the Lua 5.4
# interpreter, FFTW 3, SciPy for the filter design and NumPy with it, jemalloc
# and mimalloc, which bench_growth puts in place of the C allocator to compare
# the engine's reuse of large blocks with), only when one is missing. Only
# bench programs use them; nothing of the system links them.
set -euo pipefail
bash "$(dirname "$0")/install-missing.sh" lua5.4 libfftw3-dev python3-scipy libjemalloc2 libmimalloc2.0
