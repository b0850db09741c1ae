// Question processing: one question file in, one picture file out (a photo
// or a label card) under the question's name in the output folder, then the
// source text file retired.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "photo.h"
#include "scan.h"

namespace vg {

enum class QuestionResult {
  Photo,         // a photo was written
  AlreadyThere,  // a picture of more than 4000 bytes was there already
  LabelCard,     // no photo found: a label card was written
  Failed,        // the picture could not be written
};

// Pictures at most this large are taken as not there and written again.
inline constexpr std::uintmax_t presentPictureBytes = 4000;

// Handles one question, searching for its photo through `search`, and
// prints its outcome lines on `out`. Unless
// `refresh` is on, a picture already there is left alone. A source whose
// extension is ".txt" (any case) is retired once its picture is written:
// deleted when `replace` is on, renamed with ".off" appended otherwise;
// a failure to retire it is ignored.
QuestionResult process(std::ostream& out, const PhotoSearch& search, const Item& item, bool refresh,
                       const std::string& outputFolder, bool replace, bool numbered,
                       std::int64_t position, std::int64_t total);

}  // namespace vg
