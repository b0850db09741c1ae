// Question processing.
#include "question.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <tuple>

#include "card.h"
#include "decode.h"
#include "paths.h"
#include "photo.h"
#include "platform.h"
#include "qqw.h"
#include "save.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

const std::string outcomeIndent(11, ' ');

void retireSource(const std::string& source, bool replace) {
  if (lower(extensionOf(lastElement(source))) != ".txt") return;
  std::error_code ignored;
  if (replace) {
    fs::remove(toPath(source), ignored);
  } else {
    fs::rename(toPath(source), toPath(source + ".off"), ignored);
  }
}

// A comment segment stands near the start of a picture: enough of the
// file to hold the JFIF and EXIF segments before it.
constexpr std::size_t creditSearchBytes = 256 * 1024;

// The comment a written picture carries: the source label, and a photo's
// address after a space.
std::string creditOf(const std::string& source, const std::string& url) {
  return url.empty() ? source : source + " " + url;
}

// The source label and address in a picture's comment (the address empty
// when there is none).
std::pair<std::string, std::string> splitCredit(std::string_view credit) {
  // The label is the console's text ("wikipedia: Paris"); the address
  // begins at the first " http://" or " https://".
  for (const std::string_view scheme : {" http://", " https://"}) {
    if (const auto at = credit.find(scheme); at != std::string_view::npos) {
      return {std::string(credit.substr(0, at)), std::string(credit.substr(at + 1))};
    }
  }
  return {std::string(credit), {}};
}

// True when the question is a picture (any question file but a text file)
// lying in the output folder itself.
bool isOwnPicture(const Item& item, const std::string& outputFolder) {
  if (lower(extensionOf(lastElement(item.Path))) == ".txt") return false;
  std::error_code notTheSame;
  return fs::equivalent(toPath(item.Path).parent_path(), toPath(outputFolder), notTheSame) && !notTheSame;
}

}  // namespace

PictureRecord readPictureRecord(const std::string& path) {
  PictureRecord record;
  const std::string start = readFileStart(path, creditSearchBytes);
  std::tie(record.Source, record.URL) = splitCredit(jpegComment(start));
  if (const std::string xmp = jpegXMP(start); !xmp.empty()) record.Attribution = creditFromXMP(xmp);
  return record;
}

QuestionOutcome process(std::ostream& out, RunContext& context, const Item& item, const RunOptions& options,
                        const std::string& outputFolder, Position position) {
  QuestionOutcome outcome;
  outcome.FileName = questionFileName(item.Clue, item.Answer, ".jpg",
                                      options.Numbered ? std::optional(position) : std::nullopt);
  fs::path outputPath = toPath(outputFolder) / toPath(outcome.FileName);
  // A question that is the host's own picture, in a folder that is also the
  // output folder, would be written over itself or get a twin beside it
  // (a .jpg beside its .png): whatever its size and with refresh too, it
  // is the question's picture already.
  const bool ownPicture = isOwnPicture(item, outputFolder);
  if (ownPicture) {
    outcome.FileName = std::string(lastElement(item.Path));
    outputPath = toPath(item.Path);
  }
  // Two questions whose names make the same picture name (answers of
  // punctuation alone, names that differ in case): the second would
  // overwrite the first's picture, or be told it has one. A name of its
  // own would change the answer its name carries; the host renames one.
  if (!ownPicture) {
    const auto [first, isNew] = context.PictureNames.try_emplace(lower(outcome.FileName), item.Path);
    if (!isNew) {
      outcome.Error = "its picture " + outcome.FileName + " would overwrite that of " + first->second +
                      "; give one of them another clue or answer";
      out << outcomeIndent << "not written: " << shown(outcome.Error) << '\n';
      outcome.Result = Outcome::Failed;
      return outcome;
    }
  }
  if (ownPicture || (!options.Refresh && isFileLargerThan(pathText(outputPath), presentPictureBytes))) {
    out << outcomeIndent
        << (ownPicture ? "already has an image: the question's own picture\n" : "already has an image\n");
    outcome.Result = Outcome::AlreadyThere;
    if (options.Review) {
      PictureRecord record = readPictureRecord(pathText(outputPath));
      outcome.Source = std::move(record.Source);
      outcome.URL = std::move(record.URL);
      outcome.Attribution = std::move(record.Attribution);
    }
    return outcome;
  }

  auto found = findPhoto(context, item.Answer, item.Context);
  if (!found) {
    // A label card would say that the answer has no photo, which the
    // services never said: the question waits for the next run.
    outcome.Result = Outcome::LeftForNetwork;
    outcome.Error = networkReason(found.error());
    outcome.SignInHint = wantsSignIn(found.error());
    out << outcomeIndent << "kept for the next run: " << shown(outcome.Error) << '\n';
    return outcome;
  }
  Picture picture;
  std::string xmp;
  if (found->has_value()) {
    FoundPhoto& photo = **found;
    picture = std::move(photo.Photo);
    outcome.Source = std::move(photo.Source);
    outcome.URL = photo.Picked.URL;
    outcome.Result = Outcome::Written;
    if (options.Review) {
      // The one request for the file's metadata comes after the photo was
      // taken, so the search asks what it always asks.
      outcome.Attribution = lookUpCredit(context.Sources, photo.Picked);
      xmp = creditXMP(*outcome.Attribution);
    }
  } else {
    picture = placeholder(item.Answer);
    outcome.Source = "label-card";
    outcome.Result = Outcome::LabelCard;
  }

  // The JPEG's comment says where the photo came from; its XMP packet, who
  // made it and under which licence.
  if (auto saved = saveJPEG(picture, pathText(outputPath), creditOf(outcome.Source, outcome.URL), xmp); !saved) {
    outcome.Error = saved.error().text();
    out << outcomeIndent << "save error: " << shown(outcome.Error) << '\n';
    outcome.Result = Outcome::Failed;
    return outcome;
  }
  out << outcomeIndent << shown(outcome.Source) << "  \u2192  " << shown(outcome.FileName) << '\n';
  retireSource(item.Path, options.Replace);
  return outcome;
}

}  // namespace vg
