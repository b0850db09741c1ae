// Song questions: turning a folder of songs into audio questions whose
// hidden word is the song title or the artist, squeezed into one word of at
// most 14 letters and digits, each a copy of the song (or, with the word
// clip, a clip of it) under a question file name.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "error.h"
#include "options.h"
#include "outcome.h"
#include "round.h"
#include "tracks.h"

namespace vg {

struct musicQ {
  std::string Clue;    // "Name the song" or "Name the artist"
  std::string Answer;  // the grid word
  std::string Source;  // "title — artist", or the artist, for the console
  std::string Audio;   // the song file to copy
  std::string Title;   // the cleaned title (from the tag or the file name)
  std::string Artist;  // the cleaned artist; may be empty
};

// The longest hidden word the question grid takes.
inline constexpr std::size_t longestGridWord = 14;
// Copies at most this large are taken as not there and made again.
inline constexpr std::uintmax_t presentSongBytes = 1000;

// The mode a mode word chose; for MusicMode::Ask, asks on the console,
// where a reply beginning with "a" means artist and anything else, the end
// of input included, song. Gives Song or Artist.
MusicMode chooseMusicMode(Console& console, MusicMode chosen);

// titleCase of lettersOnly: the hidden word of a question.
std::string gridWord(std::string_view text);

// One question per usable track in `mode`, first track of each answer
// winning; prints a line on `out` for each track skipped for its answer.
std::vector<musicQ> buildMusicQuestions(std::ostream& out, const std::vector<Track>& tracks, MusicMode mode);

// Copies `source` to `destination` through its temporary file (see
// writeThroughPart), so that no partial copy ever stands under the final
// name. Refuses to copy a file onto itself.
Result<> copyFile(const std::string& source, const std::string& destination);

// Turns the songs of `folder` into questions in `outputFolder` (the
// folder's own "REZA_Vinegrid" when empty), printing its lines. Of the
// options it takes the mode word (asking when it is empty), refresh and
// numbering, which orders the questions with `random` and numbers them
// within the round of the output folder, counting what `round` says the
// run brings later (see roundFileNames). Gives an entry per question, in
// the order they were handled.
std::vector<Entry> processMusicFolder(Console& console, const std::string& folder,
                                      const std::string& outputFolder, const RunOptions& options,
                                      std::mt19937_64& random, RoundSoFar* round = nullptr);

}  // namespace vg
