#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its seed
# corpus in fuzz/corpus. Prints executions and findings per target and fails
# when a target crashed, leaked, hung or ran out of memory.
#
#   bash scripts/fuzz.sh [SECONDS PER TARGET]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-packages.sh clang-16 libclang-rt-16-dev

# Clang 16 implements what GCC 12's std::expected needs but still announces
# concepts of C++20's first draft, which hides std::expected: announce the
# final version for this build.
flags="-Wno-builtin-macro-redefined -Wno-macro-redefined -D__cpp_concepts=202002L -g"
flags+=" -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DVINEGRID_FUZZ=ON \
  -DVINEGRID_TESTS=OFF -DVINEGRID_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_decode fuzz_json fuzz_names fuzz_track fuzz_clip fuzz_card > /dev/null

findings=0
for target in decode json names track clip card; do
  corpus=build-fuzz/corpus-$target  # grows here; the seeds in the repository stay as they are
  mkdir -p "$corpus"
  log=build-fuzz/fuzz-$target.log
  if (cd build-fuzz && "./fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "corpus-$target" "../fuzz/corpus/$target") > "$log" 2>&1; then
    result="no finding"
  else
    result="FINDING (see $log)"
    findings=$((findings + 1))
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: ${runs:-0} executions in ${seconds} s, $(ls "$corpus" | wc -l) inputs in the corpus, $result"
done
[[ $findings -eq 0 ]] || { echo "fuzzing found problems in $findings target(s)"; exit 1; }
