// What a question picture records of itself, and the one way it is written
// and read back: the source label and a photo's address in the JPEG's
// comment, who made it under which licence in its XMP packet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "credit.h"
#include "error.h"
#include "picture.h"

namespace vg {

// The source label of a label card, in its comment as on the console.
inline constexpr std::string_view labelCardSource = "label-card";

struct PictureRecord {
  std::string Source;  // the source label ("wikipedia: Paris", labelCardSource); may be empty
  std::string URL;     // a photo's address; may be empty
  // Who made a photo and under which licence; nothing when not known or
  // not asked for.
  std::optional<Credit> Attribution;
  // The picture's pixel size; zero when not known.
  Size Dimensions = {};

  bool isCard() const { return Source == labelCardSource; }
};

// Writes `picture` to `path` as the question's JPEG (see saveJPEG): the
// record's label and address in its comment, its credit, when it has one,
// as its XMP packet. Sets the record's Dimensions to the picture's.
Result<> writeQuestionPicture(const Picture& picture, const std::string& path, PictureRecord& record);

// The record of the question picture at `path`, its size read from its
// JPEG frame header; empty when it has none or cannot be read.
PictureRecord readPictureRecord(const std::string& path);

}  // namespace vg
