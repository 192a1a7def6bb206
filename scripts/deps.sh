#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing, so a second run costs nothing.
set -euo pipefail
here=$(dirname "$0")
bash "$here/install-missing.sh" cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
  libopenblas-dev liblapacke-dev bison qt6-base-dev libasound2-dev \
  libwmf-bin poppler-utils  # independent readers the tests check our WMF and PDF files with
# The default build tree includes the benchmarks.
bash "$here/bench-deps.sh"
