// The question scan.
#include "scan.h"

#include <algorithm>

#include "paths.h"
#include "qqw.h"
#include "text.h"
#include "topic.h"

namespace vg {

namespace {

// Both lists are in lower case, so the name is lowered before either search: "README.TXT" is
// skipped although ".txt" is an allowed extension.
bool isQuestionCandidate(const std::string& name) {
  if (name.starts_with('.')) return false;
  const std::string lowerName = lower(name);
  if (std::find(skipNames.begin(), skipNames.end(), lowerName) != skipNames.end()) return false;
  const std::string_view extension = extensionOf(lowerName);
  return std::find(questionExtensions.begin(), questionExtensions.end(), extension) !=
         questionExtensions.end();
}

}  // namespace

std::vector<Item> collect(const std::string& folder, const std::string& outputFolder,
                          std::string_view language) {
  std::vector<Item> items;
  walkFolder(
      folder,
      [&items, language](const std::string& path, const std::string& name) {
        if (!isQuestionCandidate(name)) return;
        auto question = parseQQW(path);
        // A file with a fitting name in which parseQQW finds no question is passed over without a
        // message.
        if (!question) return;
        // The topic is worked out before the clue is moved into the item; afterwards contextOf
        // would be given a moved-from string.
        const Topic topic = contextOf(path, question->Clue, language);
        items.push_back({path, std::move(question->Clue), std::move(question->Answer), topic});
      },
      outputFolder);
  return items;
}

}  // namespace vg
