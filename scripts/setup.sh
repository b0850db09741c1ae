#!/usr/bin/env bash
# Installs the Debian packages this project builds, tests and benchmarks with.
# Does nothing when every package is already there; runs apt-get directly as
# root and through sudo otherwise.
set -euo pipefail

packages=(
  # compiler and build
  build-essential g++ cmake pkg-config
  # libraries the program links
  libcurl4-openssl-dev libssl-dev ca-certificates nlohmann-json3-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libspng-dev libtag1-dev
  libpcre2-dev libutf8proc-dev libfmt-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev openssl
  hyperfine imagemagick libvips-tools libjpeg-turbo-progs time ffmpeg
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
else
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
