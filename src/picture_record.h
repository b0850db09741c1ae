// Where a picture comes from and what it records of itself: a candidate a
// search found (its address and what is known of its credit), the same
// with the label of its search, and a question picture's record with the
// one way it is written and read back: the source label and a photo's
// address in the JPEG's comment, who made it under which licence in its
// XMP packet.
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

// A picture the search may take, and what is known of its credit.
struct Candidate {
  std::string URL;
  // What the search's answer said of it: the service at least, and for
  // Openverse the whole credit.
  Credit Attribution;
  // The one request for the file metadata that tells the rest (a Commons
  // or Wikipedia file); empty when there is nothing more to ask.
  std::string CreditRequest = {};
  // The picture's size as its service gave it; zero when not known.
  int Width = 0;
  int Height = 0;
  // A Commons file's page title ("File:…"), by which Commons makes a
  // preview of it (see commonsPreviews); empty for other candidates.
  std::string FileTitle = {};
};

// A candidate with the label of the step that gave it.
struct LabelledCandidate {
  std::string Source;  // the source label, for the console line
  Candidate Picked;    // its address as its source gave it, and what is known of its credit
  // The file name of its preview on the review page (see previews.h);
  // empty while none was made.
  std::string Preview = {};
};

// The record a question picture keeps of the candidate `origin`: its
// source label and address, and `credit` (nothing when not known or not
// asked for).
PictureRecord recordOf(const LabelledCandidate& origin, std::optional<Credit> credit);

// The other picture of a question that the picture of `record` becomes
// when another takes its place: its label, address, credit and size, and
// `preview`, its preview's file name.
LabelledCandidate candidateOf(const PictureRecord& record, std::string preview);

// Writes `picture` to `path` as the question's JPEG (see saveJPEG): the
// record's label and address in its comment, its credit, when it has one,
// as its XMP packet. Sets the record's Dimensions to the picture's.
Result<> writeQuestionPicture(const Picture& picture, const std::string& path, PictureRecord& record);

// The record of the question picture at `path`, its size read from its
// JPEG frame header; empty when it has none or cannot be read.
PictureRecord readPictureRecord(const std::string& path);

}  // namespace vg
