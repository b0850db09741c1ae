// The command line: option words and folder paths, in any order.
#pragma once

#include <string>
#include <vector>

#include "error.h"

namespace vg {

// What the questions of a song folder hide: the song's title or its
// artist, or, when no word on the command line chose, asked at the console.
enum class MusicMode { Ask, Song, Artist };

struct RunOptions {
  bool Refresh = false;              // write every output file again
  bool Replace = false;              // delete retired question text files instead of renaming them
  MusicMode Mode = MusicMode::Ask;   // set by the last mode word
  std::vector<std::string> Folders;  // every other argument, exactly as given
  bool Numbered = false;             // number and shuffle the questions: asked during the run
  bool Review = false;               // write a review page beside the output folder
  // With the word clip: every song question is a clip of this many
  // seconds instead of a copy of the song; 0 without it.
  int ClipSeconds = 0;
  // With the word lang=CODE: the language the answers are written in, a
  // Wikipedia language code in lower case; empty without it (the system's
  // language applies).
  std::string Language;
};

// Sorts the arguments into run options. An argument is an option word when,
// without its leading "-" and "/" characters and in lower case, it is one of
// song(s), title(s), artist(s), refresh, replace, replacetxt, replace-txt,
// review, clip(s), clip(s)=SECONDS or lang=CODE; anything else is a folder
// path. The errors: a clip's length that is not a whole number of seconds
// from shortestClipSeconds to longestClipSeconds, and a language that is
// not a language code (see languageCode).
Result<RunOptions> parseArgs(const std::vector<std::string>& arguments);

}  // namespace vg
