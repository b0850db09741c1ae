#!/usr/bin/env bash
# What a user would otherwise run to clip one song as the word clip does,
# with ffmpeg alone: the song's loudness every 100 ms, the loudest 20-second
# window between a quarter and three quarters of it (never in its last 10
# seconds) found by awk, that window's loudness and true peak measured
# with its fades, then cut, faded, levelled to -16 LUFS under a -1.5 dBTP
# peak and encoded by LAME at V2, 44.1 kHz stereo, without tags.
#
#   bash bench/clip_with_ffmpeg.sh SONG OUT.mp3
set -euo pipefail
song=$1 out=$2 length=20
start=$(ffmpeg -nostdin -hide_banner -nostats -i "$song" -af ebur128=framelog=info -f null - 2>&1 |
  awk -v length_s=$length '
    / t: / { for (i = 1; i <= NF; i++) {
               if ($i == "t:") t = $(i + 1)
               if ($i ~ /^M:/) m = ($i == "M:") ? $(i + 1) : substr($i, 3) }
             n++; time[n] = t; energy[n] = (m < -70) ? 0 : 10 ^ ((m + 0.691) / 10) }
    END {
      total = time[n]; lo = total / 4; hi = (total * 3 / 4 < total - 10 ? total * 3 / 4 : total - 10) - length_s
      if (hi < lo) { print (lo + hi) / 2; exit }
      sum[0] = 0; for (i = 1; i <= n; i++) sum[i] = sum[i - 1] + energy[i]
      best = -1; at = lo; w = int(length_s * 10)
      for (i = int(lo * 10) + 1; i + w <= n && time[i] <= hi; i++) {
        s = sum[i + w] - sum[i + 3]; if (s > best) { best = s; at = time[i] } }
      print at }')
fades="afade=t=in:d=0.5,afade=t=out:st=$((length - 2)).5:d=1.5"
measure=$(ffmpeg -nostdin -hide_banner -nostats -ss "$start" -t $length -i "$song" \
  -af "$fades,ebur128=peak=true" -f null - 2>&1 | sed -n '/Summary/,$p')
loudness=$(awk '/I:/ { v = $2 } END { print v }' <<< "$measure")
peak=$(awk '/Peak:/ { v = $2 } END { print v }' <<< "$measure")
gain=$(awk -v i="$loudness" -v p="$peak" 'BEGIN { g = -16 - i; c = -1.5 - p; print (g < c ? g : c) }')
ffmpeg -nostdin -v error -y -ss "$start" -t $length -i "$song" -af "$fades,volume=${gain}dB" \
  -map_metadata -1 -ar 44100 -ac 2 -c:a libmp3lame -q:a 2 -write_xing 1 "$out"
