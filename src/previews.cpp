// Previews of the other pictures.
#include "previews.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "decode.h"
#include "paths.h"
#include "platform.h"
#include "save.h"

namespace fs = std::filesystem;

namespace vg {

std::string previewFolderPath(const std::string& outputFolder) { return outputFolder + " review files"; }

std::string previewName(std::string_view url) {
  // FNV-1a: the same name on every system, so that pages compare equal.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : url) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char name[24];
  std::snprintf(name, sizeof name, "%016llx.jpg", static_cast<unsigned long long>(hash));
  return name;
}

std::string previewOf(std::string_view bytes, const std::string& outputFolder, std::string_view url) {
  const auto preview = decodePreview(bytes, previewSide);
  if (!preview) return {};
  const std::string folder = previewFolderPath(outputFolder);
  if (!createFolders(folder)) return {};
  const std::string name = previewName(url);
  if (!saveJPEG(*preview, pathText(toPath(folder) / toPath(name)))) return {};
  return name;
}

std::size_t makePreviews(const Services& services, const std::string& outputFolder,
                         std::vector<Entry>& round) {
  const fs::path folder = toPath(previewFolderPath(outputFolder));
  std::vector<LabelledCandidate*> wanted;
  std::size_t made = 0;
  for (Entry& entry : round) {
    for (LabelledCandidate& other : entry.Alternatives) {
      if (other.Preview.empty()) {
        // One made before, by this run or an earlier one, shows the same
        // picture.
        std::error_code error;
        if (const std::string name = previewName(other.Picked.URL);
            fs::is_regular_file(folder / toPath(name), error)) {
          other.Preview = name;
        } else {
          wanted.push_back(&other);
        }
      }
      made += !other.Preview.empty();
    }
  }
  // Commons makes its files' previews at a width it keeps: asked for by
  // title, a request for many files at once.
  std::vector<std::string> titles;
  std::set<std::string> named;
  for (const LabelledCandidate* other : wanted) {
    const std::string& title = other->Picked.FileTitle;
    if (!title.empty() && named.insert(title).second) titles.push_back(title);
  }
  std::map<std::string, std::string> commons;
  for (std::size_t first = 0; first < titles.size(); first += titlesPerRequest) {
    const std::vector<std::string> batch(
        titles.begin() + static_cast<std::ptrdiff_t>(first),
        titles.begin() + static_cast<std::ptrdiff_t>(std::min(first + titlesPerRequest, titles.size())));
    if (auto found = commonsPreviews(services, batch)) commons.merge(*found);
  }
  for (LabelledCandidate* other : wanted) {
    std::string address = other->Picked.URL;
    if (!other->Picked.FileTitle.empty()) {
      const auto found = commons.find(other->Picked.FileTitle);
      if (found != commons.end()) address = found->second;
    }
    const auto bytes = services.Client.download(address);
    if (!bytes) continue;
    other->Preview = previewOf(*bytes, outputFolder, other->Picked.URL);
    made += !other->Preview.empty();
  }
  return made;
}

void removeUnusedPreviews(const std::string& outputFolder, const std::vector<Entry>& round) {
  const std::string folder = previewFolderPath(outputFolder);
  const auto entries = listFolder(folder);
  if (!entries) return;
  std::set<std::string> shown;
  for (const Entry& entry : round) {
    for (const LabelledCandidate& other : entry.Alternatives) shown.insert(other.Preview);
  }
  // Only the program's own previews go, whatever else was put there.
  const auto isPreview = [](const std::string& name) {
    return name.size() == 20 && name.ends_with(".jpg") && name.find_first_not_of("0123456789abcdef") == 16;
  };
  std::error_code ignored;
  for (const FolderEntry& entry : *entries) {
    if (!entry.IsFolder && isPreview(entry.Name) && !shown.contains(entry.Name)) {
      fs::remove(toPath(folder) / toPath(entry.Name), ignored);
    }
  }
  fs::remove(toPath(folder), ignored);  // only when empty
}

}  // namespace vg
