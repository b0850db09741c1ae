// What became of one question or song, and the run's tally of them: the
// one entry per question that question processing and the song folders
// make, and the review page and the run's totals read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clip.h"
#include "error.h"
#include "picture_record.h"
#include "topic.h"

namespace vg {

// How many other pictures a question keeps, with the word review, besides
// its own.
inline constexpr std::size_t mostAlternatives = 7;

// The letter of the alternative at `index` on the page and in the
// console: "b" for the first ("a" is the question's own picture).
inline char alternativeLetter(std::size_t index) { return static_cast<char>('b' + index); }

enum class Outcome {
  Written,       // a photo was written, or a song copied
  LabelCard,     // no photo found: a label card was written
  AlreadyThere,  // the picture or copy was there already: nothing done
  Failed,        // the picture or the copy could not be written
  // The services could not be heard (see isNetworkFailure) and found no
  // photo: nothing is written and the source stays as it is, for the next
  // run. Counted as failed.
  LeftForNetwork,
};

// Where a song question's clip comes from and what it is.
struct SongClip {
  std::string Song;        // the song file
  double Seconds = 0;      // the length asked for
  ClipWindow Window = {};  // where it was taken; empty for a clip of an earlier run
  double SongSeconds = 0;  // the song's length, when it was clipped in this run
  double GainDB = 0;       // the level change
};

// One question of the round: a question picture or a song's copy or clip.
struct Entry {
  bool Song = false;          // a song copied as an audio question
  std::string FileName = {};  // the picture's or the copy's name in the output folder
  std::string Clue = {};
  std::string Answer = {};         // the hidden word
  Topic Context = Topic::Generic;  // a question's topic, for a search again
  Outcome Result = Outcome::Failed;
  // A question picture's record: what was written, or, with the word
  // review, what a picture already there says of itself.
  PictureRecord Picture = {};
  // Why the picture or the copy could not be written, or the network's
  // failure; set for Failed and LeftForNetwork.
  std::optional<Error> Failure = {};
  // With the word review, for a photo written in this run: other
  // pictures it may take, none of them downloaded yet but for a preview.
  std::vector<LabelledCandidate> Alternatives = {};
  std::string Title = {};  // a song's title and artist
  std::string Artist = {};
  // A song question made a clip (with the word clip) rather than a copy.
  std::optional<SongClip> Clip = {};
};

// The four totals the console prints ("photos" are the written ones,
// songs included), and how many of the failed were left for the network.
struct Tally {
  std::int64_t Written = 0;
  std::int64_t AlreadyThere = 0;
  std::int64_t LabelCards = 0;
  std::int64_t Failed = 0;
  std::int64_t LeftForNetwork = 0;

  void add(Outcome outcome);
  // Every question or song counted.
  std::int64_t total() const { return Written + AlreadyThere + LabelCards + Failed; }
};

Tally tallyOf(const std::vector<Entry>& entries);

// Every other picture the questions of `round` offer.
std::vector<LabelledCandidate*> alternativesOf(std::vector<Entry>& round);

// Why the entry failed, as the console and the page say it: the network's
// reason for LeftForNetwork (see networkReason), the error's text
// otherwise; empty without a failure.
std::string failureText(const Entry& entry);

// True when the entry's question has its picture now, written or found
// there (a song has none).
bool hasQuestionPicture(const Entry& entry);

// True when the entry failed or was left for the network: it has no
// picture or copy of this run's.
bool isFailure(const Entry& entry);

// True when `fileName` names a question picture the program writes, a
// JPEG ending ".jpg" in any case; a picture question of the host's own
// (".png", ".jpeg") is not one.
bool isQuestionPictureName(std::string_view fileName);

// True when the entry's question may take another picture: not a song,
// and its picture one the program writes.
bool takesPictures(const Entry& entry);

}  // namespace vg
