// Question processing.
#include "question.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "card.h"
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

QuestionResult process(std::ostream& out, const PhotoSearch& search, const Item& item, bool refresh,
                       const std::string& outputFolder, bool replace, bool numbered,
                       std::int64_t position, std::int64_t total) {
  const std::string name = questionFileName(item.Clue, item.Answer, ".jpg", numbered, position, total);
  const fs::path outputPath = toPath(outputFolder) / toPath(name);
  if (!refresh && isFileLargerThan(pathText(outputPath), presentPictureBytes)) {
    out << outcomeIndent << "already has an image\n";
    return QuestionResult::AlreadyThere;
  }

  QuestionResult result = QuestionResult::Photo;
  Picture picture;
  std::string source;
  // The JPEG's comment credits where the photo came from.
  std::string credit;
  if (auto found = findPhoto(search, item.Answer, item.Context)) {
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
    out << outcomeIndent << "save error: " << shown(saved.error()) << '\n';
    return QuestionResult::Failed;
  }
  out << outcomeIndent << shown(source) << "  \u2192  " << shown(name) << '\n';
  retireSource(item.Path, replace);
  return result;
}

}  // namespace vg
