#!/usr/bin/env bash
# Clips 50 songs of 3 to 6 minutes in eight formats with the program (the
# word clip, every song clipped again with refresh) and with an ffmpeg
# script that does the same job song by song (bench/clip_with_ffmpeg.sh),
# as whole runs side by side; then the program's peak memory for one
# two-hour song.
#
#   bash bench/compare_clip.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
formats=(mp3 m4a flac ogg opus wav wma aiff)
codec() {
  case $1 in
    m4a) echo "-c:a aac -b:a 192k" ;; mp3) echo "-c:a libmp3lame -q:a 2" ;; ogg) echo "-c:a libvorbis -q:a 5" ;;
    opus) echo "-c:a libopus -b:a 128k" ;; wma) echo "-c:a wmav2 -b:a 192k" ;; *) echo "" ;;
  esac
}
# Pink noise, quiet but for a chorus somewhere in its middle half.
song() {  # song PATH SECONDS CHORUS-START
  ffmpeg -nostdin -v error -y -f lavfi -i "anoisesrc=color=pink:amplitude=0.5:duration=$2:sample_rate=44100" \
    -af "volume='if(between(t,$3,$3+30),1,0.1)':eval=frame" -ac 2 -map_metadata -1 $(codec "${1##*.}") "$1"
}
mkdir -p "$work/songs" "$work/ffmpeg"
echo "Making 50 songs in $work/songs"
for i in $(seq 1 50); do
  seconds=$((180 + i * 37 % 181))
  song "$work/songs/Artist $i - Song $i.${formats[i % 8]}" $seconds $((seconds * (30 + i % 35) / 100))
done
du -sh "$work/songs"

# The program: the output folder's place and name, then no numbering.
cat > "$work/program.sh" <<SCRIPT
printf '%s\n%s\nn\n' "$work" REZA_clips | "$build/vinegrid" "$work/songs" clip song refresh > "$work/program.log"
SCRIPT
cat > "$work/script.sh" <<SCRIPT
for song in "$work"/songs/*; do
  name=\${song##*/}
  bash "$here/clip_with_ffmpeg.sh" "\$song" "$work/ffmpeg/\${name%.*}.mp3"
done
SCRIPT
hyperfine --style basic --warmup 1 --runs 3 "bash $work/program.sh" "bash $work/script.sh"
grep -c 'clip .* of .*, levelled' "$work/program.log" | sed 's/$/ songs clipped by the program/'
ls "$work/ffmpeg" | wc -l | sed 's/$/ songs clipped by the script/'

echo "Making a two-hour song"
rm -rf "$work/songs"/* "$work/REZA_clips"
song "$work/songs/Mixer - Two Hours.flac" 7200 3000
/usr/bin/time -v bash -c "printf '%s\n%s\nn\n' '$work' REZA_long | '$build/vinegrid' '$work/songs' clip song" \
  2> "$work/time.log" > "$work/long.log"
grep 'clip .* of' "$work/long.log"
grep -E 'Elapsed|Maximum resident' "$work/time.log"
