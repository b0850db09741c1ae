#!/usr/bin/env bash
# Times fitting a photo to 1280 pixels and writing it at quality 85, as whole
# processes, beside ImageMagick, libvips and libjpeg-turbo's decoder alone,
# and reports each one's peak memory.
#
#   bash bench/compare_fit.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert=/usr/bin/convert  # the real ImageMagick, not a wrapper earlier on the PATH

"$convert" -size 4000x3000 -seed 1 plasma:fractal -quality 92 "$work/4000x3000.jpg"
"$convert" -size 6000x4000 -seed 2 plasma:fractal -quality 92 "$work/6000x4000.jpg"
"$convert" -size 2400x1600 -seed 3 plasma:fractal "$work/2400x1600.png"

for input in 4000x3000.jpg 6000x4000.jpg 2400x1600.png; do
  in="$work/$input"
  echo "== $input"
  commands=(
    "$build/vinegrid_fit $in $work/vinegrid.jpg"
    "$convert $in -filter Catrom -resize 1280x1280 -quality 85 -sampling-factor 2x2 $work/magick.jpg"
    "vipsthumbnail $in -s 1280 -o $work/vips.jpg[Q=85]"
  )
  [[ $input == *.jpg ]] && commands+=("djpeg -outfile /dev/null $in")
  hyperfine --style basic --warmup 3 --runs 30 --export-markdown "$work/table.md" "${commands[@]}" > /dev/null
  cat "$work/table.md"
  echo
  for command in "${commands[@]}"; do
    peak=$( { /usr/bin/time -f '%M' $command > /dev/null; } 2>&1 | tail -n 1)
    printf '%8s KB peak  %s\n' "$peak" "${command%% *}"
  done
  echo
done
