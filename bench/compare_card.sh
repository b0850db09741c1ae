#!/usr/bin/env bash
# Times drawing a label card and writing it at quality 85, as whole
# processes, beside ImageMagick drawing the same card (navy ground, gold
# band, the answer in capitals fitted into the band, wrapped when long)
# with a monospaced outline font.
#
#   bash bench/compare_card.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert=/usr/bin/convert  # the real ImageMagick, not a wrapper earlier on the PATH

long="The quick brown fox jumps over the lazy dog while supercalifragilisticexpialidocious children"
long+=" sing about the rain in Spain that stays mainly in the plain and nobody knows why the sky is blue or green."
for answer in "Paris" "$long"; do
  text=${answer^^}
  echo "== ${#answer} characters"
  # ImageMagick's caption: picks the point size that fits the box and wraps.
  magick="$convert -size 1280x720 'xc:#182030' -fill '#D4AF37' -draw 'rectangle 0,270 1279,449'
    \( -size 1270x170 -background none -fill '#182030' -font DejaVu-Sans-Mono-Bold -gravity center
      caption:'$text' \) -gravity center -composite -quality 85 -sampling-factor 2x2 $work/magick.jpg"
  hyperfine --style basic --warmup 2 --runs 10 --export-markdown "$work/table.md" \
    "$build/vinegrid_card '$answer' $work/vinegrid.jpg" "${magick//$'\n'/ }" > /dev/null
  cat "$work/table.md"
  echo
done
