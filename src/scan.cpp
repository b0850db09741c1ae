// The ordered folder walk and the question scan.
#include "scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform.h"
#include "qqw.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

struct Entry {
  std::string name;
  bool isFolder = false;
};

// `folderText` is the folder's path text; children's paths are made by
// appending to it, which is cheaper than composing std::filesystem paths.
void walkPath(const std::string& folderText,
              const std::function<void(const std::string&, const std::string&)>& onFile) {
  std::error_code error;
  fs::directory_iterator iterator(toPath(folderText), error);
  if (error) return;
  std::vector<Entry> entries;
  for (const fs::directory_iterator end; iterator != end; iterator.increment(error)) {
    if (error) break;
    const fs::directory_entry& entry = *iterator;
    // The cached type from the directory listing answers these without a
    // further system call where the file system provides it.
    std::error_code typeError;
    const bool isLink = entry.is_symlink(typeError);
    if (typeError) continue;
    const bool isFolder = !isLink && entry.is_directory(typeError);
    if (typeError) continue;
    entries.push_back({pathText(entry.path().filename()), isFolder});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });

  // Appending an empty path adds a separator where one is needed (not after
  // "C:" on Windows, nor after a separator already there).
  const std::string prefix = pathText(toPath(folderText) / fs::path());
  for (const Entry& entry : entries) {
    const std::string path = prefix + entry.name;
    if (entry.isFolder) {
      walkPath(path, onFile);
    } else {
      onFile(path, entry.name);
    }
  }
}

bool isQuestionCandidate(const std::string& name) {
  if (name.starts_with('.')) return false;
  const std::string lowerName = lower(name);
  if (std::find(skipNames.begin(), skipNames.end(), lowerName) != skipNames.end()) return false;
  const std::string_view extension = extensionOf(lowerName);
  return std::find(questionExtensions.begin(), questionExtensions.end(), extension) !=
         questionExtensions.end();
}

}  // namespace

void walkFolder(const std::string& folder,
                const std::function<void(const std::string& path, const std::string& name)>& onFile) {
  walkPath(folder, onFile);
}

std::string_view extensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::vector<Item> collect(const std::string& folder) {
  std::vector<Item> items;
  walkFolder(folder, [&items](const std::string& path, const std::string& name) {
    if (!isQuestionCandidate(name)) return;
    auto question = parseQQW(path);
    if (!question) return;
    std::string context = contextOf(path, question->Clue);
    items.push_back({path, std::move(question->Clue), std::move(question->Answer),
                     std::move(context)});
  });
  return items;
}

}  // namespace vg
