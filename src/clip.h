// Song clips: the part of a song a music round plays. One pass over the
// song measures its loudness every tenth of a second (libebur128, at a
// quarter of the clip's rate: enough to rank its parts, four times
// quicker) and its chords every fifth (see chorus.h); the chorus, from
// where it begins, or else the loudest window of the clip's length in the
// song's middle, is then decoded again alone, faded in and out, levelled
// to one loudness under a peak ceiling and written as an MP3 (LAME) that
// carries no tag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chorus.h"
#include "error.h"

namespace vg {

inline constexpr int shortestClipSeconds = 5;
inline constexpr int longestClipSeconds = 120;
inline constexpr int defaultClipSeconds = 20;
// The loudness every clip is brought to, in LUFS, unless its true peak
// would then pass the ceiling (dBTP).
inline constexpr double clipLoudness = -16.0;
inline constexpr double clipPeakCeiling = -1.0;

// What one pass over a song measures, block by block.
struct LoudnessProfile {
  static constexpr double BlockSeconds = 0.1;
  // The mean square (K-weighted energy) of the 400 ms that end with each
  // block, as BS.1770's momentary loudness measures it.
  std::vector<float> Energy;
  std::size_t FirstSounding = 0;    // the first block that is not silence
  std::size_t EndSounding = 0;      // one past the last; equal to FirstSounding in a silent song
  double Seconds = 0;               // the song's length
  std::vector<Chroma> Chords = {};  // the chroma of every chromaFrameSeconds
};

// Why a clip is where it is: the host chose its start; the song's chorus;
// its loudest part; the middle of a song not much longer than the clip;
// the whole of one shorter.
enum class ClipChoice { Host, Chorus, Loudest, Middle, Whole };

// A part of a song, in seconds from its start.
struct ClipWindow {
  double Start = 0;
  double Length = 0;
  ClipChoice Why = ClipChoice::Host;
  int Hearings = 0;  // how often the chorus is heard, for a chorus
  double end() const { return Start + Length; }
};

// The window of `seconds` a song's clip is: leading and trailing silence
// left out, a song shorter than the clip whole, one shorter than the clip
// and 20 seconds its middle; any other its chorus (the part heard most
// often, the loudest of those heard as often; see repeatedSections), from
// the first hearing that ends 10 seconds before its sound does, else the
// window of the highest loudness that lies between a quarter and three
// quarters of its sounding length and ends 10 seconds before its sound
// does (centred there when that span is shorter than the clip). With
// `away` (the clip before), the next: the next part that comes back, from
// a hearing that does not begin inside `away` (never another hearing of
// the part `away` begins with), else the loudest such window that does not
// overlap it; nothing when there is none.
std::optional<ClipWindow> chooseWindow(const LoudnessProfile& profile, double seconds,
                                       std::optional<ClipWindow> away = {});

// What a clip should be: its length, and its start when the host chose
// one, or the window it must not overlap (the next loudest).
struct ClipRequest {
  double Seconds = defaultClipSeconds;
  std::optional<double> Start = {};
  std::optional<ClipWindow> Away = {};
};

// A clip made: the MP3's bytes and where in the song it was taken.
struct Clip {
  std::string MP3;
  ClipWindow Window;
  double SongSeconds = 0;  // the song's decoded length
  double GainDB = 0;       // the level change applied
};

// The clip of the song at `song` (any format the song side reads).
// Errors in plain words: the song cannot be decoded, holds nothing but
// silence, or a chosen start lies past its end.
Result<Clip> makeClip(const std::string& song, const ClipRequest& request);
// The same for a song's bytes in memory.
Result<Clip> makeClipOfBytes(std::string_view bytes, const ClipRequest& request);

// "clip 1:12–1:32 of 4:05 (chorus, 3 times), levelled −4.2 dB": where a
// clip was taken and why ("(loudest part)"; nothing for the host's start),
// as the console and the review page say it.
std::string clipSummary(const ClipWindow& window, double songSeconds, double gainDB);

// A time in seconds as M:SS (H:MM:SS from an hour), rounded down.
std::string minutesText(double seconds);

}  // namespace vg
