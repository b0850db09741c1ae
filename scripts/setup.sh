#!/usr/bin/env bash
# Installs the Debian packages this project builds, tests and benchmarks with.
# Does nothing when every package is already there.
set -euo pipefail

packages=(
  # compiler, build and the code's format
  build-essential g++ cmake pkg-config clang-format
  # libraries the program links
  libcurl4-openssl-dev libssl-dev ca-certificates nlohmann-json3-dev
  libjpeg62-turbo-dev libspng-dev libtag1-dev libpcre2-dev libutf8proc-dev libfribidi-dev
  # label cards: shaping and drawing the scripts that join their letters
  libharfbuzz-dev libfreetype-dev zlib1g-dev
  # song clips: decoding, loudness, MP3
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libebur128-dev libmp3lame-dev
  # choosing in the browser: the loopback server
  libmicrohttpd-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev libcpp-httplib-dev openssl
  hyperfine imagemagick libvips-tools libjpeg-turbo-progs time ffmpeg
  # every credit packet is parsed by a strict XML parser
  libxml2-utils
  # the review page is rendered in a real browser; the photos' credits are
  # read back by another program
  chromium fonts-liberation libimage-exiftool-perl
  # the choosing page is driven in that browser by a script of Node's
  nodejs
)

here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-packages.sh" "${packages[@]}"
# npm comes with Node where Node is not Debian's own.
command -v npm > /dev/null || bash "$here/scripts/install-packages.sh" npm
# The browser driver, at the version the lock file pins, from the npm registry.
if [[ ! -f $here/tests/browser/node_modules/playwright-core/package.json ]]; then
  (cd "$here/tests/browser" && npm ci --no-audit --no-fund --loglevel=error)
fi
