// The one way a question takes a picture: what it is to show (the photo a
// search found, another picture chosen for it, a web address, a picture
// file of the host's, or its label card), made into a fitted picture with
// its record, then written under the question's name with the record and
// the outcome line. The run and every line of the host's choice go through
// it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "error.h"
#include "outcome.h"
#include "photo.h"
#include "picture.h"
#include "picture_record.h"
#include "sources.h"

namespace vg {

// The source label of a picture from a web address the host gave.
inline constexpr std::string_view addressSource = "web address";
// The start of the source label of a picture file of the host's own; the
// file's name follows.
inline constexpr std::string_view ownPictureSource = "own picture: ";

// A picture a question is to show, fitted, with what its file will record.
struct NewPicture {
  Picture Pixels;
  PictureRecord Record;
};

// The label card of `answer`.
NewPicture cardPicture(std::string_view answer);

// The photo a search found, its credit looked up (one request for a
// file's metadata) when `credited`.
NewPicture foundPicture(const Services& services, FoundPhoto found, bool credited);

// The picture `candidate` (another picture of a question) downloaded and
// fitted as a found photo, its credit looked up. Errors: the download's,
// or why it is no usable photo.
Result<NewPicture> candidatePicture(const Services& services, const LabelledCandidate& candidate);

// The picture at the web address `url`, credited to that address. Errors
// as candidatePicture's.
Result<NewPicture> addressPicture(const Services& services, const std::string& url);

// The picture in `bytes`, fitted as a found photo, credited as the host's
// own picture named `name`. Errors: notAPhoto when it does not decode.
Result<NewPicture> bytesPicture(std::string_view bytes, std::string_view name);

// The picture file at `path` (at most `largest` bytes), as bytesPicture
// names it after its file. Errors: the file's, or bytesPicture's.
Result<NewPicture> filePicture(const std::string& path, std::uintmax_t largest);

// Writes `picture` at `path` as the picture of question `entry` (see
// writeQuestionPicture) and prints its outcome line on `out`: the source
// label and the file's name, after which the entry shows it (its result,
// its record, no failure); or "save error" and the reason, the entry left
// as it was.
Result<> writeNewPicture(std::ostream& out, Entry& entry, const std::string& path, NewPicture picture);

}  // namespace vg
