// A question takes a picture.
#include "question_picture.h"

#include <ostream>

#include "card.h"
#include "console.h"
#include "decode.h"
#include "paths.h"
#include "url.h"

namespace vg {

// The address stays empty and no credit is set, so a card adds no line to the credits.
NewPicture cardPicture(std::string_view answer) {
  return {placeholder(answer), {std::string(labelCardSource), {}, std::nullopt}};
}

NewPicture foundPicture(const Services& services, FoundPhoto found, bool credited) {
  std::optional<Credit> credit;
  // Without `credited` no lookup is made and the record is built with no credit at all.
  if (credited) credit = lookUpCredit(services, found.Origin.Picked);
  return {std::move(found.Photo), recordOf(found.Origin, std::move(credit))};
}

Result<NewPicture> candidatePicture(const Services& services, const LabelledCandidate& candidate) {
  auto photo = takePhoto(services.Client, candidate.Picked.URL);
  // A failed download returns here, before the credit lookup, so no metadata request is spent on a
  // picture that can't be used.
  if (!photo) return std::unexpected(std::move(photo.error()));
  // Its file's metadata is asked for only now that it is chosen.
  return NewPicture{std::move(*photo), recordOf(candidate, lookUpCredit(services, candidate.Picked))};
}

Result<NewPicture> addressPicture(const Services& services, const std::string& url) {
  auto photo = takePhoto(services.Client, url);
  if (!photo) return std::unexpected(std::move(photo.error()));
  // Only the source page is filled in, yet the credit is present, so the picture still gets a
  // credits line.
  Credit credit;
  credit.SourcePage = webAddress(url);
  return NewPicture{std::move(*photo), {std::string(addressSource), url, credit}};
}

Result<NewPicture> bytesPicture(std::string_view bytes, std::string_view name) {
  auto picture = decodeAndFit(bytes);
  // The decoder's own error is dropped for the one fixed reason, under the name the caller gave.
  if (!picture) return std::unexpected(Error::failed("decode", std::string(name), std::string(notAPhoto)));
  return NewPicture{std::move(*picture),
                    {std::string(ownPictureSource) + std::string(name), {}, std::nullopt}};
}

Result<NewPicture> filePicture(const std::string& path, std::uintmax_t largest) {
  const auto bytes = readWholeFile(path, largest);
  if (!bytes) return std::unexpected(bytes.error());
  auto picture = bytesPicture(*bytes, lastElement(path));
  // The error is built anew because bytesPicture knows only the last element of the path; here the
  // full path is reported.
  if (!picture) return std::unexpected(Error::failed("decode", path, std::string(notAPhoto)));
  return picture;
}

Result<> writeNewPicture(std::ostream& out, Entry& entry, const std::string& path, NewPicture picture) {
  // Writing comes first: until it succeeds the entry is not touched, so a failed change leaves the
  // entry's earlier picture and result standing.
  if (auto written = writeQuestionPicture(picture.Pixels, path, picture.Record); !written) {
    printFailure(out, "save error", written.error().text());
    return written;
  }
  // isCard has to be read before the next line moves the record away; from then on the record is
  // read through the entry.
  entry.Result = picture.Record.isCard() ? Outcome::LabelCard : Outcome::Written;
  entry.Picture = std::move(picture.Record);
  // An entry that failed earlier and now has its picture must not keep the old reason.
  entry.Failure.reset();
  printWritten(out, entry.Picture.Source, entry.FileName);
  return {};
}

}  // namespace vg
