#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing, so a second run costs nothing.
set -euo pipefail
here=$(dirname "$0")
bash "$here/install-missing.sh" cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  libopenblas-dev liblapacke-dev bison qt6-base-dev libasound2-dev
# The test command checks the sources' layout with it.
bash "$here/install-missing.sh" clang-format
# Independent readers the tests check our files with (Python's wave module for WAVE, SciPy for
# MAT files, libwmf's wmf2svg for WMF, poppler's pdftoppm for PDF).
# wmf2svg needs the URW fonts it only recommends.
bash "$here/install-missing.sh" python3 python3-scipy libwmf-bin fonts-urw-base35 poppler-utils
# The default build tree includes the benchmarks.
bash "$here/bench-deps.sh"
