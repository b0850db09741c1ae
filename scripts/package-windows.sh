#!/usr/bin/env bash
# Makes the release a Windows user downloads: builds vinegrid.exe (through
# the Windows build and its cached libraries) and packs
# dist/vinegrid-VERSION-windows-x64.zip with vinegrid.exe,
# vinegrid-review.cmd (the program with the word review, for a double-click
# or folders dropped onto it), README.txt (a short guide, CRLF line ends),
# LICENSE.txt (the program's own licence) and THIRD-PARTY-NOTICES.txt (the name,
# version and licence of every library the executable links, from the
# notices scripts/windows-deps.sh kept of the sources it built, and of the
# label cards' fonts, from windows/font-notices.txt).
#
#   bash scripts/package-windows.sh        (prints the package's path)
set -euo pipefail
cd "$(dirname "$0")/.."
export VINEGRID_MINGW_PREFIX=${VINEGRID_MINGW_PREFIX:-${HOME:-/root}/.cache/vinegrid-mingw}
bash scripts/windows-deps.sh "$VINEGRID_MINGW_PREFIX" > /dev/null
notices=$VINEGRID_MINGW_PREFIX/notices

if [[ ! -f build-windows/CMakeCache.txt ]]; then
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DVINEGRID_WERROR=ON -DVINEGRID_TESTS=OFF > /dev/null
fi
cmake --build build-windows -j "$(nproc)" --target vinegrid > /dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)

# What the executable links: the archives of the prefix on its link line,
# the header-only JSON library, and the compiler's runtime.
linked=$(bash scripts/linked-libraries.sh "$VINEGRID_MINGW_PREFIX")
[[ -n $linked ]] || { echo "no libraries found on vinegrid.exe's link line" >&2; exit 1; }
parts=($linked nlohmann-json mingw-w64-runtime)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp build-windows/vinegrid.exe "$stage/"
printf '%s\r\n' '@echo off' 'rem Vinegrid Converter with its review page and the choice of pictures.' \
  '"%~dp0vinegrid.exe" review %*' > "$stage/vinegrid-review.cmd"
# The guide's title line carries the version; "=" underlines it whole.
title="Vinegrid Converter $version"
sed -e "1s/.*/$title/" -e "2s/.*/${title//?/=}/" -e 's/$/\r/' windows/README.txt > "$stage/README.txt"
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
{
  echo "Vinegrid Converter $version contains the following libraries and fonts,"
  echo "each under its own licence, given in full below."
  echo
  for part in "${parts[@]}"; do
    [[ -f $notices/$part.txt ]] || { echo "no licence notice for $part in $notices" >&2; exit 1; }
    echo "  $(head -n 1 "$notices/$part.txt")"
  done
  echo "  $(head -n 1 windows/font-notices.txt)"
  for notice in "${parts[@]/#/$notices/}" windows/font-notices; do
    echo
    echo "================================================================================"
    cat "$notice.txt"
  done
} | sed 's/$/\r/' > "$stage/THIRD-PARTY-NOTICES.txt"

mkdir -p dist
package=$PWD/dist/vinegrid-$version-windows-x64.zip
rm -f "$package"
(cd "$stage" && zip -q -X "$package" vinegrid.exe vinegrid-review.cmd README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt)
echo "$package"
