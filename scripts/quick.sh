#!/usr/bin/env bash
# The developer's loop: builds what changed and runs the plain test suite
# (about 45 seconds once built on two cores; the full run with sanitizers,
# Windows and fuzzing is scripts/test.sh). Arguments go to ctest, such as
# -R WebClient.
#
#   bash scripts/quick.sh [CTEST ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVINEGRID_WERROR=ON > /dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
