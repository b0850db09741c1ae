// Question processing.
#include "question.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "console.h"
#include "item_search.h"
#include "paths.h"
#include "photo.h"
#include "platform.h"
#include "question_picture.h"
#include "round.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

// Where a question's picture goes: the file, and whether it is the
// question itself, a picture lying in the output folder (which would be
// written over itself, or get a twin beside it, a .jpg beside its .png:
// whatever its size and with refresh too, it is the question's picture
// already).
struct PicturePlace {
  std::string Path;
  bool OwnPicture = false;
};

PicturePlace placeOf(const Item& item, const std::string& outputFolder, Entry& entry) {
  if (lower(extensionOf(lastElement(item.Path))) != ".txt" &&
      sameFile(pathText(toPath(item.Path).parent_path()), outputFolder)) {
    entry.FileName = std::string(lastElement(item.Path));
    return {item.Path, true};
  }
  return {pathText(toPath(outputFolder) / toPath(entry.FileName)), false};
}

// Two questions whose names make the same picture name (answers of
// punctuation alone, names that differ in case): the second would
// overwrite the first's picture, or be told it has one. A name of its own
// would change the answer its name carries; the host renames one. The same
// question file met again (its folder named twice) is no second question.
std::optional<Error> claimName(RunContext& context, const std::string& fileName,
                               const std::string& question) {
  const auto [first, isNew] = context.PictureNames.try_emplace(fileNameKey(fileName), question);
  if (isNew || first->second == question || sameFile(first->second, question)) return std::nullopt;
  return Error::failed({}, {},
                       "its picture " + fileName + " would overwrite that of " + first->second +
                           "; give one of them another clue or answer");
}

Entry failed(std::ostream& out, Entry entry, Outcome result, std::string_view what, Error error) {
  entry.Result = result;
  entry.Failure = std::move(error);
  printFailure(out, what, failureText(entry));
  return entry;
}

Entry alreadyThere(std::ostream& out, Entry entry, const PicturePlace& place, bool review) {
  out << outcomeIndent
      << (place.OwnPicture ? "already has an image: the question's own picture\n" : "already has an image\n");
  entry.Result = Outcome::AlreadyThere;
  if (review) entry.Picture = readPictureRecord(place.Path);
  return entry;
}

void retireSource(const std::string& source, bool replace) {
  if (lower(extensionOf(lastElement(source))) != ".txt") return;
  std::error_code ignored;
  if (replace) {
    fs::remove(toPath(source), ignored);
  } else {
    fs::rename(toPath(source), toPath(source + ".off"), ignored);
  }
}

}  // namespace

Entry process(std::ostream& out, RunContext& context, const Item& item, const RunOptions& options,
              const std::string& outputFolder, const std::string& fileName) {
  Entry entry{.FileName = fileName, .Clue = item.Clue, .Answer = item.Answer, .Context = item.Context};
  const PicturePlace place = placeOf(item, outputFolder, entry);
  if (!place.OwnPicture) {
    if (auto clash = claimName(context, entry.FileName, item.Path)) {
      return failed(out, std::move(entry), Outcome::Failed, "not written", std::move(*clash));
    }
  }
  if (place.OwnPicture || keptFromEarlierRun(place.Path, presentPictureBytes, options.Refresh)) {
    return alreadyThere(out, std::move(entry), place, options.Review);
  }
  const SearchPlan plan =
      planPhotoSearch(context.Sources, context.Sleep, item.Answer, item.Context, context.Language);
  auto found = findPhoto(context.Sources, context.Sleep, plan, options.Review ? mostAlternatives : 0);
  if (!found) {
    // A label card would say that the answer has no photo, which the
    // services never said: the question waits for the next run.
    return failed(out, std::move(entry), Outcome::LeftForNetwork, "kept for the next run", found.error());
  }
  entry.Alternatives = std::move(found->Others);
  if (!found->MoreOthers.empty()) context.OtherSearches[entry.FileName] = std::move(found->MoreOthers);
  // With review, the one request for a photo's file metadata comes after
  // it was taken, so the search asks what it always asks.
  NewPicture picture = found->Photo ? foundPicture(context.Sources, std::move(*found->Photo), options.Review)
                                    : cardPicture(item.Answer);
  if (auto written = writeNewPicture(out, entry, place.Path, std::move(picture)); !written) {
    entry.Result = Outcome::Failed;
    entry.Failure = std::move(written.error());
    return entry;
  }
  retireSource(item.Path, options.Replace);
  return entry;
}

}  // namespace vg
