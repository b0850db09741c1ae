// Question processing: one question file in, one picture file out (a photo
// or a label card) under the question's name in the output folder, then the
// source text file retired.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "credit.h"
#include "options.h"
#include "outcome.h"
#include "photo.h"
#include "qqw.h"
#include "scan.h"

namespace vg {

// Pictures at most this large are taken as not there and written again.
inline constexpr std::uintmax_t presentPictureBytes = 4000;

// What became of one question.
struct QuestionOutcome {
  // Written for a photo; AlreadyThere for a picture of more than 4000
  // bytes, or the question's own picture.
  Outcome Result = Outcome::Failed;
  std::string FileName;  // the picture's name in the output folder
  // Where the picture came from: the source label ("label-card" for a
  // card) and a photo's address. For a picture already there, read back
  // from its comment when options.Review asks for it; may be empty.
  std::string Source;
  std::string URL;
  // Who made a photo and under which licence, when options.Review asks
  // for it: looked up for a photo written, read back from the XMP packet
  // of a picture already there (nothing when it has none).
  std::optional<Credit> Attribution;
  std::string Error;  // the save error's text, or why the network failed
  // The network failure is one that a sign-in page (venue Wi-Fi), a
  // filter or a proxy causes (see wantsSignIn).
  bool SignInHint = false;
};

// What a question picture records of itself: the source label and a
// photo's address (its comment) and who made it under which licence (its
// XMP packet, nothing without one).
struct PictureRecord {
  std::string Source;
  std::string URL;
  std::optional<Credit> Attribution;
};

// The record of the picture at `path`; empty when it has none or cannot be
// read.
PictureRecord readPictureRecord(const std::string& path);

// Handles the question at `position` of its folder, searching for its photo
// through `context`, and prints its outcome lines on `out`. Unless
// `options.Refresh` is on, a picture already there is left alone. A source
// whose extension is ".txt" (any case) is retired once its picture is
// written: deleted when `options.Replace` is on, renamed with ".off"
// appended otherwise; a failure to retire it is ignored. When the search
// failed for the network, nothing is written and the source is kept. The picture's name
// carries the position when `options.Numbered` is on.
QuestionOutcome process(std::ostream& out, RunContext& context, const Item& item, const RunOptions& options,
                        const std::string& outputFolder, Position position);

}  // namespace vg
