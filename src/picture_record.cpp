// Question pictures' records, written and read back.
#include "picture_record.h"

#include "decode.h"
#include "paths.h"
#include "save.h"

namespace vg {

namespace {

// A comment segment stands near the start of a picture: enough of the
// file to hold the JFIF and EXIF segments before it.
constexpr std::size_t recordSearchBytes = 256 * 1024;

// The comment: the source label, and a photo's address after a space.
std::string commentOf(const PictureRecord& record) {
  return record.URL.empty() ? record.Source : record.Source + " " + record.URL;
}

// The label is the console's text ("wikipedia: Paris"); the address
// begins at the first " http://" or " https://".
void readComment(std::string_view comment, PictureRecord& record) {
  for (const std::string_view scheme : {" http://", " https://"}) {
    if (const auto at = comment.find(scheme); at != std::string_view::npos) {
      record.Source = comment.substr(0, at);
      record.URL = comment.substr(at + 1);
      return;
    }
  }
  record.Source = comment;
}

}  // namespace

PictureRecord recordOf(const LabelledCandidate& origin, std::optional<Credit> credit) {
  return {origin.Source, origin.Picked.URL, std::move(credit)};
}

LabelledCandidate candidateOf(const PictureRecord& record, std::string preview) {
  Candidate candidate{record.URL, record.Attribution.value_or(Credit{}), {}};
  candidate.Width = record.Dimensions.Width;
  candidate.Height = record.Dimensions.Height;
  return {record.Source, std::move(candidate), std::move(preview)};
}

Result<> writeQuestionPicture(const Picture& picture, const std::string& path, PictureRecord& record) {
  record.Dimensions = {picture.Width, picture.Height};
  const std::string xmp = record.Attribution ? creditXMP(*record.Attribution) : std::string();
  return saveJPEG(picture, path, commentOf(record), xmp);
}

PictureRecord readPictureRecord(const std::string& path) {
  PictureRecord record;
  const std::string start = readFileStart(path, recordSearchBytes);
  readComment(jpegComment(start), record);
  if (const std::string xmp = jpegXMP(start); !xmp.empty()) record.Attribution = creditFromXMP(xmp);
  record.Dimensions = jpegSize(start).value_or(Size{});
  return record;
}

}  // namespace vg
