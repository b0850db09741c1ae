// Previews of the other pictures.
#include "previews.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "decode.h"
#include "paths.h"
#include "platform.h"
#include "round.h"
#include "save.h"

namespace fs = std::filesystem;

namespace vg {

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

namespace {

// The preview of the picture in `bytes` written into `folder` as `name`;
// false when it does not decode or cannot be written.
bool savePreview(std::string_view bytes, const std::string& folder, const std::string& name) {
  const auto preview = decodePreview(bytes, previewSide);
  return preview && saveJPEG(*preview, pathText(toPath(folder) / toPath(name)));
}

// Downloads each of `addresses` and writes its preview into `folder` under
// the name for its picture's address; gives the names made, empty where
// none was. Several downloads run at once, each worker with a client of
// its own set up as `client`, which is not asked: hosts it rests are left
// alone.
std::vector<std::string> fetchPreviews(const WebClient& client, const std::string& folder,
                                       const std::vector<std::pair<std::string, std::string>>& addresses) {
  std::vector<std::string> names(addresses.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    std::optional<WebClient> made;
    try {
      made.emplace(client.settings());
    } catch (...) {
      return;
    }
    WebClient& own = *made;
    for (std::size_t index = next++; index < addresses.size(); index = next++) {
      const auto& [address, picture] = addresses[index];
      if (client.rests(address)) continue;
      // Nothing may leave a worker's thread: a preview that fails in any
      // way is only missing.
      try {
        const auto bytes = own.download(address);
        const std::string name = previewName(picture);
        if (bytes && savePreview(*bytes, folder, name)) names[index] = name;
      } catch (...) {
      }
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t count = 0; count < std::min(previewDownloads, addresses.size()); ++count) {
    workers.emplace_back(work);
  }
  for (std::thread& worker : workers) worker.join();
  return names;
}

}  // namespace

std::string previewOf(std::string_view bytes, const std::string& outputFolder, std::string_view url) {
  const std::string folder = previewFolderPath(outputFolder);
  const std::string name = previewName(url);
  if (!createFolders(folder) || !savePreview(bytes, folder, name)) return {};
  return name;
}

namespace {

// Alternatives that want a preview, by their picture's address (several
// questions may offer the same picture), in the order first met.
using Wanted = std::vector<std::pair<std::string, std::vector<LabelledCandidate*>>>;

// The alternatives without a preview that want one made; those whose
// preview is in `folder` already (made by this run or an earlier one) are
// given it.
Wanted previewsWanted(const std::string& folder, const std::vector<LabelledCandidate*>& alternatives) {
  Wanted wanted;
  std::map<std::string, std::size_t> placeOf;
  for (LabelledCandidate* other : alternatives) {
    if (!other->Preview.empty()) continue;
    std::error_code error;
    if (const std::string name = previewName(other->Picked.URL);
        fs::is_regular_file(toPath(folder) / toPath(name), error)) {
      other->Preview = name;
      continue;
    }
    const auto [place, added] = placeOf.try_emplace(other->Picked.URL, wanted.size());
    if (added) wanted.emplace_back(other->Picked.URL, std::vector<LabelledCandidate*>{});
    wanted[place->second].second.push_back(other);
  }
  return wanted;
}

// Where each wanted preview is downloaded from, with its picture's
// address: a Commons file's is the preview Commons makes at a width it
// keeps, asked for by title, many files in one request; any other's is the
// picture itself.
std::vector<std::pair<std::string, std::string>> previewAddresses(const Services& services,
                                                                  const Wanted& wanted) {
  std::vector<std::string> titles;
  std::set<std::string> named;
  for (const auto& [url, others] : wanted) {
    const std::string& title = others.front()->Picked.FileTitle;
    if (!title.empty() && named.insert(title).second) titles.push_back(title);
  }
  std::map<std::string, std::string> commons;
  for (std::size_t first = 0; first < titles.size(); first += titlesPerRequest) {
    const auto from = titles.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to =
        titles.begin() + static_cast<std::ptrdiff_t>(std::min(first + titlesPerRequest, titles.size()));
    if (auto found = commonsPreviews(services, std::vector<std::string>(from, to))) commons.merge(*found);
  }
  std::vector<std::pair<std::string, std::string>> addresses;
  for (const auto& [url, others] : wanted) {
    const auto made = commons.find(others.front()->Picked.FileTitle);
    addresses.emplace_back(made == commons.end() ? url : made->second, url);
  }
  return addresses;
}

}  // namespace

std::size_t makePreviews(const Services& services, const std::string& outputFolder,
                         const std::vector<LabelledCandidate*>& alternatives) {
  const std::string folder = previewFolderPath(outputFolder);
  const Wanted wanted = previewsWanted(folder, alternatives);
  if (!wanted.empty() && createFolders(folder)) {
    const std::vector<std::string> names =
        fetchPreviews(services.Client, folder, previewAddresses(services, wanted));
    for (std::size_t index = 0; index < wanted.size(); ++index) {
      for (LabelledCandidate* other : wanted[index].second) other->Preview = names[index];
    }
  }
  return static_cast<std::size_t>(
      std::count_if(alternatives.begin(), alternatives.end(),
                    [](const LabelledCandidate* other) { return !other->Preview.empty(); }));
}

void removeUnusedPreviews(const std::string& outputFolder, const std::set<std::string>& shown) {
  const std::string folder = previewFolderPath(outputFolder);
  const auto entries = listFolder(folder);
  if (!entries) return;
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
