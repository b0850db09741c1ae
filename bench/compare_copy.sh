#!/usr/bin/env bash
# Times copying a 200 MB song with the program's copy against cp, as whole
# processes, each copy to a fresh destination.
#
#   bash bench/compare_copy.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 200M /dev/urandom > "$work/song.mp3"
hyperfine --style basic --warmup 2 --runs 15 \
  --prepare "rm -f $work/copy.mp3" \
  "$build/vinegrid_copy $work/song.mp3 $work/copy.mp3" \
  "cp $work/song.mp3 $work/copy.mp3"
