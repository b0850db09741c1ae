#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is as clang-format
# writes it, builds everything with warnings as errors and runs the test
# suite (printing its ten slowest tests); then runs it again built with
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, and
# the tests that start threads built with ThreadSanitizer; then
# cross-builds the Windows executable and checks it under Wine; last,
# fuzzes for a while.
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
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log
echo "The ten slowest tests (seconds):"
sed -nE 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' build/ctest.log | sort -rn | awk 'NR <= 10'

# Optimised a little (-O1 with Debug's -g): the same checks in a third of
# the time of an unoptimised build.
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1"
cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=Debug -DVINEGRID_WERROR=ON -DVINEGRID_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
cmake --build build-sanitized -j "$jobs"
ctest --test-dir build-sanitized --output-on-failure -j "$jobs"

# The tests whose code starts threads (the choice in the browser with its
# server and console reader, clips made ahead, previews downloaded side by
# side, the test servers themselves) built with ThreadSanitizer: a data
# race fails the run.
threads="-fsanitize=thread -O1"
cmake -S . -B build-threads -DCMAKE_BUILD_TYPE=Debug -DVINEGRID_WERROR=ON -DVINEGRID_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$threads" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build-threads -j "$jobs" --target vinegrid_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-threads --output-on-failure \
  -j "$jobs" -R '^(BrowserChoice|ClipsAhead|SongClips|ChoosePictures|ReviewPage|Previews|Alternatives)\.'

# The Windows executable, cross-built and run under Wine beside the Linux build.
bash scripts/windows-check.sh

# Each fuzz target for a short while from its seeds (longer by hand:
# bash scripts/fuzz.sh 600).
bash scripts/fuzz.sh 30
