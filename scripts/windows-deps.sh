#!/usr/bin/env bash
# Cross-builds, from Debian's source packages, the static libraries the
# Windows executable links, and those its test suite adds (OpenSSL for the
# test servers, cpp-httplib, GoogleTest's sources), into a prefix outside
# the clone (each part reused when it is already complete), and installs
# the cross tools and Wine.
#
#   bash scripts/windows-deps.sh [PREFIX]     (default: ~/.cache/vinegrid-mingw)
set -euo pipefail
prefix=${1:-${VINEGRID_MINGW_PREFIX:-${HOME:-/root}/.cache/vinegrid-mingw}}
export VINEGRID_MINGW_PREFIX=$prefix
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/mingw-w64.cmake
program_stamp=$prefix/.complete-1
tests_stamp=$prefix/.complete-tests-1

if [[ $(id -u) -eq 0 ]]; then as_root=(); else as_root=(sudo); fi

bash "$here/scripts/install-packages.sh" g++-mingw-w64-x86-64-posix mingw-w64-tools \
  binutils-mingw-w64-x86-64 nasm cmake libz-mingw-w64-dev libutfcpp-dev googletest \
  nlohmann-json3-dev wine wine64 dpkg-dev

[[ -f $program_stamp && -f $tests_stamp ]] && exit 0

# Source packages need a deb-src entry next to the binary one.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | "${as_root[@]}" tee /etc/apt/sources.list.d/vinegrid-sources.sources > /dev/null
  "${as_root[@]}" apt-get update -qq
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
jobs=$(nproc)

fetch() {  # fetch SOURCE-PACKAGE: unpacks it in $work and prints its folder
  (cd "$work" && apt-get source -qq "$1/bookworm" > /dev/null 2>&1)
  find "$work" -maxdepth 1 -type d -name "$2*" | head -n 1
}

configure() {  # configure SOURCE BUILD [CMAKE OPTIONS...]
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$build.log" 2>&1
  cmake --build "$build" -j "$jobs" >> "$build.log" 2>&1
  cmake --install "$build" >> "$build.log" 2>&1
}

if [[ ! -f $program_stamp ]]; then
echo "Building the Windows libraries into $prefix"
src=$(fetch pcre2 pcre2-)
configure "$src" "$work/pcre2" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF

src=$(fetch utf8proc utf8proc-)
configure "$src" "$work/utf8proc" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF

src=$(fetch libjpeg-turbo libjpeg-turbo-)
configure "$src" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm

# zlib comes from Debian's mingw package; copy it into the prefix so that
# every library finds one static zlib.
mkdir -p "$prefix/include" "$prefix/lib"
cp /usr/x86_64-w64-mingw32/include/zlib.h /usr/x86_64-w64-mingw32/include/zconf.h "$prefix/include/"
cp /usr/x86_64-w64-mingw32/lib/libz.a "$prefix/lib/"

src=$(fetch libspng libspng-)
x86_64-w64-mingw32-gcc-posix -O2 -DSPNG_STATIC -I"$prefix/include" -c "$src/spng/spng.c" -o "$work/spng.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libspng.a" "$work/spng.o"
cp "$src/spng/spng.h" "$prefix/include/"

src=$(fetch taglib taglib-)
configure "$src" "$work/taglib" -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF \
  -DWITH_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DCMAKE_CXX_FLAGS="-I/usr/include/utf8cpp"

src=$(fetch curl curl-)
configure "$src" "$work/curl" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
  -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON \
  -DENABLE_UNICODE=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

# Header-only JSON reader.
cp -r /usr/include/nlohmann "$prefix/include/"
touch "$program_stamp"
fi

if [[ ! -f $tests_stamp ]]; then
echo "Building the Windows test libraries into $prefix"
# Only what the TLS test servers use.
src=$(fetch openssl openssl-)
(cd "$src" && ./Configure mingw64 no-shared no-tests no-module no-legacy no-engine no-dso \
   no-deprecated no-comp no-ui-console no-async --cross-compile-prefix=x86_64-w64-mingw32- \
   CC=gcc-posix --prefix="$prefix" --libdir=lib && make -j "$jobs" build_libs && make install_dev) \
  > "$work/openssl.log" 2>&1 || { tail -n 30 "$work/openssl.log"; exit 1; }

# cpp-httplib as the single header it is upstream (Debian's binary package
# splits it into a shared library).
src=$(fetch cpp-httplib cpp-httplib-)
cp "$src/httplib.h" "$prefix/include/"

# GoogleTest is built with the tests, from the sources Debian installs.
mkdir -p "$prefix/src"
rm -rf "$prefix/src/googletest"
cp -r /usr/src/googletest "$prefix/src/"
touch "$tests_stamp"
fi
echo "Windows libraries ready in $prefix"
