#!/usr/bin/env bash
# Builds vinegrid.exe and the test suite for Windows (libraries cross-built
# once into a cached prefix), checks the manifest and version record, runs
# the whole suite under Wine, then runs the program under Wine and on Linux
# over the same question folders with non-ASCII names: the transcripts and
# the written files must be the same. Last, it makes the release package
# and checks it: its files, a notice for every library linked, and the
# unzipped program run under Wine.
#
#   bash scripts/windows-check.sh        (after scripts/test.sh has built build/)
set -euo pipefail
cd "$(dirname "$0")/.."
export VINEGRID_MINGW_PREFIX=${VINEGRID_MINGW_PREFIX:-${HOME:-/root}/.cache/vinegrid-mingw}
bash scripts/windows-deps.sh "$VINEGRID_MINGW_PREFIX"

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVINEGRID_WERROR=ON -DVINEGRID_TESTS=ON > /dev/null
cmake --build build-windows -j "$(nproc)"

# The Wine prefix and Wine's own services are set up first, and waited for
# to the end: on a machine where Wine is new, the prefix is made now, and a
# program started while it is still being made may fail to start. Then one
# Wine server serves every test program, or each would start its own; it
# can only start once the prefix is there.
export WINEPREFIX=${WINEPREFIX:-${HOME:-/root}/.cache/vinegrid-wine} WINEDEBUG=fixme-all LANG=C.UTF-8
wineboot --init > /dev/null 2>&1 || { echo "wineboot could not set up the Wine prefix $WINEPREFIX"; exit 1; }
# The server wineboot started ends a few seconds after its last program; a
# server someone keeps up already is used as it is (-p then says 2).
timeout 60 wineserver -w || true
server=0
wineserver -p || server=$?
[[ $server -eq 0 || $server -eq 2 ]] || { echo "no Wine server could be kept up for $WINEPREFIX"; exit 1; }
# Wine's own services start in the server kept up, so that listing the
# tests does not pay for them within its time limit.
wineboot > /dev/null 2>&1
trap 'wineserver -k || true' EXIT
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"

exe=build-windows/vinegrid.exe
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
crlf() { ! grep -qv $'\r$' "$1"; }
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
check "only Windows' own DLLs ($imports)" test "$imports" = "advapi32.dll bcrypt.dll crypt32.dll kernel32.dll msvcrt.dll shell32.dll winhttp.dll ws2_32.dll "
for text in 'level="asInvoker"' 'PerMonitorV2' '<longPathAware' 'Microsoft.Windows.Common-Controls' \
            '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}'; do
  check "manifest holds $text" grep -qaF "$text" "$exe"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
IFS=. read -r major minor patch <<< "$version"
check "version record $version" sh -c "strings -el '$exe' | grep -qx '$version'"
# The fixed-size record: its signature, structure version, then file and
# product version as little-endian 32-bit halves (minor, major; 0, patch).
halves=$(printf '%02x%02x%02x%02x%02x%02x%02x%02x' $((minor & 255)) $((minor >> 8)) $((major & 255)) \
  $((major >> 8)) 0 0 $((patch & 255)) $((patch >> 8)))
check "file version $version.0" sh -c "od -An -tx1 -v '$exe' | tr -d ' \n' | grep -q 'bd04effe00000100$halves$halves'"

work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k || true' EXIT
for side in linux windows; do
  mkdir -p "$work/$side/in/Pays été" "$work/$side/out/ré"
  cp -r examples/. "$work/$side/in/"
  echo "question" > "$work/$side/in/Pays été/QQW_Capitale^^_Curaçao.txt"
  # Cards in every script they spell: Vietnamese, Arabic, Hebrew, Thai, the
  # shaped scripts of India and South-East Asia alone and beside Latin,
  # symbols, and a script no font here has (its boxes named at the end).
  for answer in "Hà Nội" "مصر" "תל אביב" "กรุงเทพ" "नई दिल्ली" "Angkor Wat អង្គរវត្ត" "தமிழ்நாடு" \
                "ශ්‍රී ලංකාව" "မြန်မာ" "བོད་སྐད" "I ♥ NY" "አዲስ አበባ"; do
    echo "question" > "$work/$side/in/Pays été/QQW_Ville^^_$answer.txt"
  done
  echo "question" > "$work/$side/in/Pays été/QQW_Ville^^_Zürich.png"
done
winpath() { printf 'Z:%s' "${1//\//\\}"; }
printf '%s\nQuiz Ünï\nn\n\n' "$work/linux/out/ré" |
  build/vinegrid_offline "$work/linux/in" refresh review > "$work/linux.txt" || true
printf '%s\nQuiz Ünï\nn\n\n' "$(winpath "$work/windows/out/ré")" |
  wine build-windows/vinegrid_offline.exe "$(winpath "$work/windows/in")" refresh review > "$work/windows.txt" 2> /dev/null || true

# Paths differ by their form.
normalise() { sed -e 's|http://127\.0\.0\.1:[0-9]*/?t=[0-9a-f]*|ADDRESS|g' -e 's|\\|/|g' -e "s|Z:$work/$2|ROOT|g" -e "s|$work/$2|ROOT|g" "$1"; }
check "same transcript" diff <(normalise "$work/linux.txt" linux) <(normalise "$work/windows.txt" windows)
check "same files written" diff <(cd "$work/linux/out" && find . -type f | sort) <(cd "$work/windows/out" && find . -type f | sort)
check "same retired sources" diff <(cd "$work/linux/in" && find . -type f | sort) <(cd "$work/windows/in" && find . -type f | sort)
# The review page holds no path of its own: it must be the same to the byte.
page="ré/REZA_Quiz Ünï review.html"
check "review page written" test -s "$work/linux/out/$page"
check "same review page" cmp -s "$work/linux/out/$page" "$work/windows/out/$page"
for file in "$work"/linux/out/ré/*/*; do
  check "same bytes: ${file##*/}" cmp -s "$file" "$work/windows/out/ré/${file#"$work"/linux/out/ré/}"
done
# Credits read back from the pictures: a run without refresh over one of
# the folders finds its pictures there, and the credits and the page cover
# the whole round in the output folder, read back from the pictures of the
# first run too; one of them now carries an author and licence written by
# another program. The credits file differs only in its line ends.
paris="ré/REZA_Quiz Ünï/QQW_Capital of France^^_Paris.jpg"
exiftool -q -overwrite_original -XMP-dc:Creator='Jane Doe & Co' -XMP-dc:Title='Zürich <old town>' \
  -XMP-dc:Rights='Photo: Jane Doe & Co, CC BY-SA 4.0, via Wikimedia Commons' \
  -XMP-dc:Source='https://commons.wikimedia.org/wiki/File:Z%C3%BCrich.jpg' -XMP-xmpRights:UsageTerms='CC BY-SA 4.0' \
  -XMP-xmpRights:WebStatement='https://creativecommons.org/licenses/by-sa/4.0' \
  -XMP-photoshop:Credit='Wikimedia Commons' "$work/linux/out/$paris"
cp "$work/linux/out/$paris" "$work/windows/out/$paris"
for side in linux windows; do
  find "$work/$side/in" -name '*.off' -exec sh -c 'mv "$1" "${1%.off}"' _ {} \;
done
printf '%s\nQuiz Ünï\nn\n\n' "$work/linux/out/ré" |
  build/vinegrid_offline "$work/linux/in/Pays été" review > "$work/linux-again.txt" || true
printf '%s\nQuiz Ünï\nn\n\n' "$(winpath "$work/windows/out/ré")" |
  wine build-windows/vinegrid_offline.exe "$(winpath "$work/windows/in/Pays été")" review > "$work/windows-again.txt" 2> /dev/null || true
check "same transcript, pictures there" diff <(normalise "$work/linux-again.txt" linux) <(normalise "$work/windows-again.txt" windows)
credits="ré/REZA_Quiz Ünï credits.txt"
check "credits read back from the picture" grep -qF 'Paris: "Zürich <old town>" by Jane Doe & Co, CC BY-SA 4.0' "$work/linux/out/$credits"
check "same credits" diff "$work/linux/out/$credits" <(tr -d '\r' < "$work/windows/out/$credits")
check "credits file has CRLF line ends on Windows" crlf "$work/windows/out/$credits"
check "same review page with credits" cmp -s "$work/linux/out/$page" "$work/windows/out/$page"
check "review page shows the credits" grep -qF '<p class="line">Paris: &quot;Zürich &lt;old town&gt;&quot; by Jane Doe &amp; Co' "$work/linux/out/$page"

# Song clips: the same songs clipped by the Linux build and under Wine. The
# MP3 encoders' bits may differ; where each clip was taken and what ffmpeg
# measures of it may not.
mkdir -p "$work/songs"
song() {  # song NAME FFMPEG-OUTPUT-OPTIONS...
  local name=$1
  shift
  ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=pink:seed=3:amplitude=0.5:duration=150" \
    -af "volume='if(between(t,80,110),1,0.05)':eval=frame" -map_metadata -1 "$@" "$work/songs/$name"
}
song "Adele - Hello.flac" -ac 2
song "Mono - Low.mp3" -ac 1 -ar 22050
song "Opus - High.opus" -ac 2 -ar 48000 -c:a libopus
song "Wind - Ma.wma" -ac 2 -c:a wmav2
song "Apple - Pie.aiff" -ac 2
song "Mp - Four.m4a" -ac 2 -c:a aac
printf '%s\nclips\nn\n' "$work/clips-linux" |
  build/vinegrid_offline "$work/songs" clip song > "$work/clips-linux.txt" || true
printf '%s\nclips\nn\n' "$(winpath "$work/clips-windows")" |
  wine build-windows/vinegrid_offline.exe "$(winpath "$work/songs")" clip song > "$work/clips-windows.txt" 2> /dev/null || true
# The level change is compared by measure below, not to its last digit.
clipLines() { grep -a '  clip ' "$1" | sed 's/levelled [^ ]* dB//'; }
check "six songs clipped" test "$(clipLines "$work/clips-linux.txt" | wc -l)" -eq 6
check "same clips taken" diff <(clipLines "$work/clips-linux.txt") <(clipLines "$work/clips-windows.txt")
measure() {  # measure CLIP: its integrated loudness and true peak
  ffmpeg -nostdin -nostats -hide_banner -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    sed -n '/Summary/,$p' | awk '/I:/ { i = $2 } /Peak:/ { p = $2 } END { print i, p }'
}
for clip in "$work/clips-linux/REZA_clips"/*.mp3; do
  read -r li lp <<< "$(measure "$clip")"
  read -r wi wp <<< "$(measure "$work/clips-windows/REZA_clips/${clip##*/}")"
  check "clip ${clip##*/}: $li LUFS $lp dBTP on Linux, $wi LUFS $wp dBTP under Wine" \
    awk -v a="$li" -v b="$wi" -v p="$lp" -v q="$wp" \
      'BEGIN { d = a - b; e = p - q; exit !(d < 0.3 && d > -0.3 && e < 0.3 && e > -0.3 && p <= -1 && q <= -1) }'
done

# The release package. Its program runs over the same questions into a copy
# of the Linux run's output, so every picture is already there and nothing
# is asked of the web.
package=$(bash scripts/package-windows.sh)
mkdir -p "$work/package" "$work/release/out"
unzip -q "$package" -d "$work/package"
check "package holds its five files" test "$(cd "$work/package" && ls | tr '\n' ' ')" = \
  "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt vinegrid-review.cmd vinegrid.exe "
check "LICENSE.txt is the program's own" cmp -s <(tr -d '\r' < "$work/package/LICENSE.txt") LICENSE
check "LICENSE.txt has CRLF line ends" crlf "$work/package/LICENSE.txt"
check "packaged vinegrid.exe is the one built" cmp -s "$work/package/vinegrid.exe" "$exe"
check "README.txt has CRLF line ends" crlf "$work/package/README.txt"
check "vinegrid-review.cmd has CRLF line ends" crlf "$work/package/vinegrid-review.cmd"
check "guide titled with version $version" grep -q "^Vinegrid Converter $version"$'\r'"\$" "$work/package/README.txt"
linked=$(bash scripts/linked-libraries.sh "$VINEGRID_MINGW_PREFIX")
check "libraries found on the link line ($(echo $linked))" test "$(echo "$linked" | wc -w)" -ge 7
for archive in $linked nlohmann-json mingw-w64-runtime; do
  title=$(head -n 1 "$VINEGRID_MINGW_PREFIX/notices/$archive.txt" 2> /dev/null || echo "no notice for $archive")
  check "notice: $title" grep -qF "$title" "$work/package/THIRD-PARTY-NOTICES.txt"
done
check "notice: the label cards' fonts, Unifont's licence in full" \
  grep -qF "OTHER DEALINGS IN THE FONT SOFTWARE." "$work/package/THIRD-PARTY-NOTICES.txt"
cp -r "$work/linux/in" "$work/release/in"
cp -r "$work/linux/out/ré/." "$work/release/out/"
find "$work/release/in" -name '*.off' -exec sh -c 'mv "$1" "${1%.off}"' _ {} \;
printf '%s\nQuiz Ünï\nn\n\n' "$(winpath "$work/release/out")" |
  wine "$work/package/vinegrid.exe" "$(winpath "$work/release/in")" > "$work/release.txt" 2> /dev/null &&
  released=0 || released=$?
questions=$(find "$work/release/in" -name 'QQW_*' | wc -l)
check "packaged program ran (exit code $released)" test "$released" -eq 0
check "packaged program found all $questions pictures there" \
  test "$(grep -c 'already has an image' "$work/release.txt")" -eq "$questions"
# The .cmd beside it starts the same program with review: the page is
# written, and the empty line that ends the choice closes it.
printf '%s\nQuiz Ünï\nn\n\n' "$(winpath "$work/release/out")" |
  wine cmd /c "$(winpath "$work/package/vinegrid-review.cmd")" "$(winpath "$work/release/in")" \
    > "$work/release-review.txt" 2> /dev/null && reviewed=0 || reviewed=$?
check "vinegrid-review.cmd ran the program with review (exit code $reviewed)" \
  grep -q "^Review page: .*Quiz Ünï review.html"$'\r'"\?\$" "$work/release-review.txt"

[[ $failures -eq 0 ]] && echo "Windows check passed" || { echo "$failures Windows checks failed"; exit 1; }
