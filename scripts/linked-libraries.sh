#!/usr/bin/env bash
# Prints the names of the library archives of the Windows prefix that
# build-windows/vinegrid.exe is linked with (libcurl.a and so on), one a
# line, from its link command and the response file CMake may hand it.
#
#   bash scripts/linked-libraries.sh PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$1
link=build-windows/CMakeFiles/vinegrid.dir
cat "$link/link.txt" "$link"/*.rsp 2> /dev/null | tr ' ' '\n' | tr -d '"' |
  sed -n "s|^$prefix/lib/\(lib[^/]*\.a\)$|\1|p" | sort -u
