// Question processing.
#include "question.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "card.h"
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

}  // namespace

QuestionResult process(std::ostream& out, RunContext& context, const Item& item, const RunOptions& options,
                       const std::string& outputFolder, Position position) {
  const std::string name = questionFileName(item.Clue, item.Answer, ".jpg",
                                            options.Numbered ? std::optional(position) : std::nullopt);
  const fs::path outputPath = toPath(outputFolder) / toPath(name);
  if (!options.Refresh && isFileLargerThan(pathText(outputPath), presentPictureBytes)) {
    out << outcomeIndent << "already has an image\n";
    return QuestionResult::AlreadyThere;
  }

  QuestionResult result = QuestionResult::Photo;
  Picture picture;
  std::string source;
  // The JPEG's comment credits where the photo came from.
  std::string credit;
  if (auto found = findPhoto(context, item.Answer, item.Context)) {
    picture = std::move(found->Photo);
    source = std::move(found->Source);
    credit = source + " " + found->URL;
  } else {
    picture = placeholder(item.Answer);
    source = "label-card";
    credit = source;
    result = QuestionResult::LabelCard;
  }

  if (auto saved = saveJPEG(picture, pathText(outputPath), credit); !saved) {
    out << outcomeIndent << "save error: " << shown(saved.error().text()) << '\n';
    return QuestionResult::Failed;
  }
  out << outcomeIndent << shown(source) << "  \u2192  " << shown(name) << '\n';
  retireSource(item.Path, options.Replace);
  return result;
}

}  // namespace vg
