#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is as clang-format
# writes it, builds everything with warnings as errors and runs the test
# suite; then runs it again built with AddressSanitizer
# (leaks included) and UndefinedBehaviorSanitizer; then cross-builds the
# Windows executable and checks it under Wine; last, fuzzes for a while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# The house style (.clang-format): a file clang-format would change fails
# the run, naming the file and the lines.
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVINEGRID_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# Optimised a little (-O1 with Debug's -g): the same checks in a third of
# the time of an unoptimised build.
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1"
cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=Debug -DVINEGRID_WERROR=ON -DVINEGRID_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
cmake --build build-sanitized -j "$jobs"
ctest --test-dir build-sanitized --output-on-failure -j "$jobs"

# The Windows executable, cross-built and run under Wine beside the Linux build.
bash scripts/windows-check.sh

# Each fuzz target for a short while from its seeds (longer by hand:
# bash scripts/fuzz.sh 600).
bash scripts/fuzz.sh 30
