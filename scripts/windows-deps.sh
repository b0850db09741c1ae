#!/usr/bin/env bash
# Cross-builds, from Debian's source packages, the static libraries the
# Windows executable links, and those its test suite adds (OpenSSL for the
# test servers, cpp-httplib, GoogleTest's sources), into a prefix outside
# the clone (each part reused when it is already complete), and installs
# the cross tools and Wine. Beside the libraries, PREFIX/notices holds the
# licence notices of everything the executable links, taken from the very
# sources built: one file per library archive (libcurl.a.txt and so on) or
# header-only library, its first line the name and version.
#
#   bash scripts/windows-deps.sh [PREFIX]     (default: ~/.cache/vinegrid-mingw)
set -euo pipefail
prefix=${1:-${VINEGRID_MINGW_PREFIX:-${HOME:-/root}/.cache/vinegrid-mingw}}
export VINEGRID_MINGW_PREFIX=$prefix
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/mingw-w64.cmake
program_stamp=$prefix/.complete-2
fribidi_stamp=$prefix/.complete-fribidi-1
tests_stamp=$prefix/.complete-tests-1
audio_stamp=$prefix/.complete-audio-1
server_stamp=$prefix/.complete-server-1
shaping_stamp=$prefix/.complete-shaping-3


bash "$here/scripts/install-packages.sh" g++-mingw-w64-x86-64-posix mingw-w64-tools \
  binutils-mingw-w64-x86-64 nasm cmake libz-mingw-w64-dev libutfcpp-dev googletest \
  nlohmann-json3-dev wine wine64 dpkg-dev zip unzip

[[ -f $program_stamp && -f $fribidi_stamp && -f $tests_stamp && -f $audio_stamp && -f $server_stamp &&
   -f $shaping_stamp ]] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"

# Source packages come through a private apt set-up, used only by
# `apt-get source`: deb-src entries made from the machine's own deb entries
# (the same URIs, suites, components and keys) with lists of their own, so
# that the machine's apt configuration is left as it is.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: > "$apt_dir/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $list ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >> "$apt_dir/sources.list"
done
for stanzas in /etc/apt/sources.list.d/*.sources; do
  [[ -f $stanzas ]] && sed 's/^Types:.*/Types: deb-src/' "$stanzas" > "$apt_dir/sources.list.d/${stanzas##*/}"
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
[[ $(id -u) -eq 0 ]] && apt_options+=(-o "APT::Sandbox::User=root")
# A repository without sources (a third party's, say) only warns; a package
# that cannot be found then fails where it is fetched.
apt-get "${apt_options[@]}" update -qq > "$work/apt-update.log" 2>&1 || cat "$work/apt-update.log" >&2

jobs=$(nproc)

notices=$prefix/notices
notice() {  # notice FILE-NAME "NAME VERSION" LICENCE-FILE...
  local name=$1 title=$2
  shift 2
  mkdir -p "$notices"
  { echo "$title"; for licence in "$@"; do echo; cat "$licence"; done; } > "$notices/$name.txt"
}
built() {  # built SOURCE-FOLDER NAME: "NAME VERSION" of an unpacked source package
  echo "$2 $(dpkg-parsechangelog -l "$1/debian/changelog" -S Version)"
}
installed() {  # installed PACKAGE NAME: "NAME VERSION" of an installed Debian package
  echo "$2 $(dpkg-query -W -f='${Version}' "$1")"
}

fetch() {  # fetch SOURCE-PACKAGE FOLDER-PREFIX: unpacks it in $work and prints its folder
  (cd "$work" && apt-get "${apt_options[@]}" source -qq "$1/bookworm" > "$work/source-$1.log" 2>&1) || {
    echo "apt-get source $1/bookworm failed:" >&2
    tail -n 20 "$work/source-$1.log" >&2
    exit 1
  }
  find "$work" -maxdepth 1 -type d -name "$2*" | head -n 1
}

fetch_or_upstream() {  # fetch_or_upstream PACKAGE NAME: sets src and title ("NAME VERSION")
  # Debian's source, or, where this mirror lacks the Debian packaging
  # tarball, the upstream tarball alone, its version read from the .dsc
  # (apt checks both against the signed index as for any source).
  local package=$1 name=$2
  if src=$(fetch "$package" "$package-" 2> /dev/null); then
    title=$(built "$src" "$name")
    return
  fi
  (cd "$work" && apt-get "${apt_options[@]}" source -qq --dsc-only "$package/bookworm" &&
   apt-get "${apt_options[@]}" source -qq --tar-only "$package/bookworm") > "$work/source-$package.log" 2>&1 ||
    { echo "apt-get source $package/bookworm failed:" >&2; tail -n 20 "$work/source-$package.log" >&2; exit 1; }
  tar -xf "$work/${package}_"*.orig.tar.* -C "$work"
  src=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  title="$name $(sed -n 's/^Version: //p' "$work/${package}_"*.dsc)"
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
notice libpcre2-8.a "$(built "$src" PCRE2)" "$src/LICENCE"
configure "$src" "$work/pcre2" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF

src=$(fetch utf8proc utf8proc-)
notice libutf8proc.a "$(built "$src" utf8proc)" "$src/LICENSE.md"
configure "$src" "$work/utf8proc" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF

src=$(fetch libjpeg-turbo libjpeg-turbo-)
notice libjpeg.a "$(built "$src" libjpeg-turbo)" "$src/LICENSE.md" "$src/README.ijg"
configure "$src" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm

# zlib comes from Debian's mingw package; copy it into the prefix so that
# every library finds one static zlib.
mkdir -p "$prefix/include" "$prefix/lib"
cp /usr/x86_64-w64-mingw32/include/zlib.h /usr/x86_64-w64-mingw32/include/zconf.h "$prefix/include/"
cp /usr/x86_64-w64-mingw32/lib/libz.a "$prefix/lib/"
notice libz.a "$(installed libz-mingw-w64-dev zlib)" /usr/share/doc/libz-mingw-w64-dev/copyright

src=$(fetch libspng libspng-)
notice libspng.a "$(built "$src" libspng)" "$src/LICENSE"
x86_64-w64-mingw32-gcc-posix -O2 -DSPNG_STATIC -I"$prefix/include" -c "$src/spng/spng.c" -o "$work/spng.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libspng.a" "$work/spng.o"
cp "$src/spng/spng.h" "$prefix/include/"

src=$(fetch taglib taglib-)
# TagLib is offered under the LGPL 2.1 or the MPL 1.1; the MPL's terms
# allow it to be linked statically.
notice libtag.a "$(built "$src" TagLib)" "$src/COPYING.MPL"
configure "$src" "$work/taglib" -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF \
  -DWITH_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DCMAKE_CXX_FLAGS="-I/usr/include/utf8cpp"

src=$(fetch curl curl-)
notice libcurl.a "$(built "$src" curl)" "$src/COPYING"
configure "$src" "$work/curl" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
  -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON \
  -DENABLE_UNICODE=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"

# Header-only JSON reader.
cp -r /usr/include/nlohmann "$prefix/include/"
notice nlohmann-json "$(installed nlohmann-json3-dev nlohmann-json)" /usr/share/doc/nlohmann-json3-dev/copyright
# The compiler's own runtime that -static links in: mingw-w64's C runtime
# and winpthreads (libgcc and libstdc++ come under the GCC Runtime Library
# Exception, which asks for no notice).
notice mingw-w64-runtime "$(installed mingw-w64-x86-64-dev mingw-w64-runtime)" \
  /usr/share/doc/mingw-w64-x86-64-dev/copyright
touch "$program_stamp"
fi

if [[ ! -f $fribidi_stamp ]]; then
echo "Building FriBidi for Windows into $prefix"
# Its Unicode tables come generated in the source; its own sources compile
# as they are, given the configuration header its build would write.
src=$(fetch fribidi fribidi-)
notice libfribidi.a "$(built "$src" FriBidi)" "$src/COPYING"
version() { sed -n "s/^m4_define(fribidi_$1, \([0-9]*\)).*/\1/p" "$src/configure.ac"; }
mkdir -p "$work/fribidi" "$prefix/include/fribidi" "$prefix/lib"
sed -e "s/@PACKAGE@/fribidi/; s/@PACKAGE_NAME@/GNU FriBidi/; s/@PACKAGE_BUGREPORT@//" \
  -e "s/@FRIBIDI_VERSION@/$(version major_version).$(version minor_version).$(version micro_version)/" \
  -e "s/@FRIBIDI_MAJOR_VERSION@/$(version major_version)/; s/@FRIBIDI_MINOR_VERSION@/$(version minor_version)/" \
  -e "s/@FRIBIDI_MICRO_VERSION@/$(version micro_version)/; s/@FRIBIDI_INTERFACE_VERSION@/$(version interface_version)/g" \
  -e "s/@SIZEOF_INT@/4/; s/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//" \
  "$src/lib/fribidi-config.h.in" > "$prefix/include/fribidi/fribidi-config.h"
for source in "$src"/lib/*.c; do
  x86_64-w64-mingw32-gcc-posix -O2 -DHAVE_STDLIB_H=1 -DHAVE_STRING_H=1 -DSTDC_HEADERS=1 -DHAVE_STRINGIZE=1 \
    -I"$prefix/include/fribidi" -I"$src/lib" -c "$source" -o "$work/fribidi/$(basename "$source" .c).o" \
    >> "$work/fribidi.log" 2>&1 || { tail -n 30 "$work/fribidi.log"; exit 1; }
done
rm -f "$prefix/lib/libfribidi.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libfribidi.a" "$work"/fribidi/*.o
for header in $(sed -n 's/^[[:space:]]*\(fribidi[-a-z]*\.h\).*/\1/p' "$src/lib/Headers.mk"); do
  cp "$src/lib/$header" "$prefix/include/fribidi/"
done
touch "$fribidi_stamp"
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

if [[ ! -f $audio_stamp ]]; then
echo "Building the Windows audio libraries into $prefix"
# FFmpeg under the LGPL, cut down to decoding the audio files the program
# reads: their containers, codecs and parsers, and the resampler. No
# protocols: the program hands it its own reader. zlib is there for the
# compressed movie headers some MP4 files have; pkg-config sees only the
# prefix, so that it is the prefix's zlib.
src=$(fetch ffmpeg ffmpeg-)
for archive in libavformat.a libavcodec.a libswresample.a libavutil.a; do
  notice "$archive" "$(built "$src" FFmpeg)" "$src/COPYING.LGPLv2.1" "$src/LICENSE.md"
done
mkdir -p "$work/ffmpeg"
(cd "$work/ffmpeg" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$src/configure" --prefix="$prefix" \
   --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=x86_64-w64-mingw32- \
   --cc=x86_64-w64-mingw32-gcc-posix --enable-static --disable-shared --disable-debug \
   --disable-autodetect --disable-everything --disable-programs --disable-doc --disable-network \
   --disable-avdevice --disable-swscale --disable-avfilter --disable-postproc --enable-swresample \
   --enable-zlib --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib" \
   --enable-demuxer=mp3,mov,aac,flac,ogg,wav,asf,aiff \
   --enable-parser=mpegaudio,aac,flac,vorbis,opus \
   --enable-decoder=mp1float,mp2float,mp3float,mp3,aac,alac,flac,vorbis,opus,wmav1,wmav2,wmapro \
   --enable-decoder=pcm_u8,pcm_s8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be \
   --enable-decoder=pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be &&
 make -j "$jobs" && make install-libs install-headers) > "$work/ffmpeg.log" 2>&1 || { tail -n 30 "$work/ffmpeg.log"; exit 1; }

# LAME's encoder alone: no command-line program, no MP3 decoder.
src=$(fetch lame lame-)
notice libmp3lame.a "$(built "$src" LAME)" "$src/COPYING"
mkdir -p "$work/lame" "$prefix/include/lame" "$prefix/lib"
(cd "$work/lame" && "$src/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
   --disable-shared --enable-static --disable-frontend --disable-decoder &&
 make -C libmp3lame -j "$jobs") > "$work/lame.log" 2>&1 || { tail -n 30 "$work/lame.log"; exit 1; }
cp "$work/lame/libmp3lame/.libs/libmp3lame.a" "$prefix/lib/"
cp "$src/include/lame.h" "$prefix/include/lame/"

# libebur128's Debian packaging patches nothing of it.
fetch_or_upstream libebur128 libebur128
# mingw-w64 has no sys/queue.h, so the library's own BSD-licensed copy is
# compiled in.
notice libebur128.a "$title" "$src/COPYING" "$src/doc/license/queue.txt"
configure "$src" "$work/ebur128"
touch "$audio_stamp"
fi

if [[ ! -f $server_stamp ]]; then
echo "Building the Windows HTTP server library into $prefix"
# Debian's one patch to libmicrohttpd mends the POST form parser, which is
# left out here.
fetch_or_upstream libmicrohttpd "GNU libmicrohttpd"
notice libmicrohttpd.a "$title" "$src/COPYING"
# Plain HTTP on the loopback: no TLS, no authentication, no POST form
# parser, no protocol upgrades; Windows' own threads and Winsock. Its
# configuration marks the API for export from a DLL even in the static
# archive, which would have every program linking it export it too.
mkdir -p "$work/microhttpd" "$prefix/include" "$prefix/lib"
(cd "$work/microhttpd" && "$src/configure" --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
   --disable-shared --enable-static --disable-https --disable-bauth --disable-dauth \
   --disable-postprocessor --disable-httpupgrade --disable-doc --disable-examples --disable-curl &&
 sed -i 's/^#define _MHD_EXTERN .*/#define _MHD_EXTERN extern/' MHD_config.h &&
 make -C src/microhttpd -j "$jobs") > "$work/microhttpd.log" 2>&1 || { tail -n 30 "$work/microhttpd.log"; exit 1; }
cp "$work/microhttpd/src/microhttpd/.libs/libmicrohttpd.a" "$prefix/lib/"
cp "$src/src/include/microhttpd.h" "$prefix/include/"
touch "$server_stamp"
fi
if [[ ! -f $shaping_stamp ]]; then
echo "Building HarfBuzz and FreeType for Windows into $prefix"
# FreeType draws the cards' shaped words from TrueType outlines, unhinted:
# only the TrueType driver, the SFNT tables and the anti-aliasing
# rasteriser are registered (and so linked). Its gzip reader is built on
# the prefix's zlib, so that it carries no zlib of its own to clash with.
src=$(fetch freetype freetype-)
notice libfreetype.a "$(built "$src" FreeType)" "$src/LICENSE.TXT" "$src/docs/FTL.TXT"
cat > "$src/include/freetype/config/ftmodule.h" << 'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
configure "$src" "$work/freetype" -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
# HarfBuzz as its one amalgamated source, with its own Unicode tables and
# OpenType shaping and no other library, optimised for size. Left out is
# what the cards' fonts (TrueType outlines, OpenType layout, no
# variations) and the program never use: Apple's layout tables, CFF
# outlines, colour and bitmap glyphs, the math, meta, name and style
# tables, HarfBuzz's own glyph drawing, buffer serialisation and checks,
# glyph names, deprecated calls, file and environment access.
src=$(fetch harfbuzz harfbuzz-)
notice libharfbuzz.a "$(built "$src" HarfBuzz)" "$src/COPYING"
mkdir -p "$work/harfbuzz" "$prefix/include/harfbuzz" "$prefix/lib"
unused=(AAT CFF COLOR BITMAP MATH META NAME STYLE DRAW VAR BUFFER_SERIALIZE BUFFER_MESSAGE BUFFER_VERIFY
  OT_FONT_GLYPH_NAMES LEGACY GETENV SETLOCALE OPEN MMAP ERRNO)
x86_64-w64-mingw32-g++-posix -std=c++17 -Os -fno-exceptions -fno-rtti "${unused[@]/#/-DHB_NO_}" \
  -c "$src/src/harfbuzz.cc" -o "$work/harfbuzz/harfbuzz.o" > "$work/harfbuzz.log" 2>&1 ||
  { tail -n 30 "$work/harfbuzz.log"; exit 1; }
rm -f "$prefix/lib/libharfbuzz.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libharfbuzz.a" "$work/harfbuzz/harfbuzz.o"
cp "$src/src/hb.h" "$prefix/include/harfbuzz/"
for header in $(sed -n 's/^#include "\(hb-[a-z-]*\.h\)"/\1/p' "$src/src/hb.h"); do
  cp "$src/src/$header" "$prefix/include/harfbuzz/"
done
touch "$shaping_stamp"
fi
echo "Windows libraries ready in $prefix"
