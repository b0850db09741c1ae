// Path texts, the ordered folder walk and writing through a temporary
// ".part" file.
#include "paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include "platform.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

// `folder` is the folder's path text; children's paths are made by
// appending to it.
void walkPath(const std::string& folder, const fs::path& passedOver,
              const std::function<void(const std::string&, const std::string&)>& onFile) {
  auto entries = listFolder(folder);
  if (!entries) return;
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
  // Appending an empty path adds a separator where one is needed (not after
  // "C:" on Windows, nor after a separator already there).
  const std::string prefix = pathText(toPath(folder) / fs::path());
  for (const FolderEntry& entry : *entries) {
    const std::string path = prefix + entry.Name;
    if (entry.IsFolder) {
      std::error_code error;
      if (!passedOver.empty() && fs::equivalent(toPath(path), passedOver, error) && !error) continue;
      walkPath(path, passedOver, onFile);
    } else if (!entry.IsSpecial) {
      onFile(path, entry.Name);
    }
  }
}

}  // namespace

void walkFolder(const std::string& folder,
                const std::function<void(const std::string& path, const std::string& name)>& onFile,
                const std::string& passedOver) {
  walkPath(folder, passedOver.empty() ? fs::path() : toPath(passedOver), onFile);
}

std::string_view extensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string fileNameKey(std::string_view name) { return lower(name); }

std::string_view lastElement(std::string_view path) {
  const auto slash = path.find_last_of(pathSeparators);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isFileLargerThan(const std::string& path, std::uintmax_t bytes) {
  std::error_code error;
  const fs::path file = toPath(path);
  if (!fs::is_regular_file(file, error)) return false;
  const std::uintmax_t size = fs::file_size(file, error);
  return !error && size > bytes;
}

Result<std::string> readWholeFile(const std::string& path, std::uintmax_t largest) {
  std::error_code error;
  const fs::path file = toPath(path);
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return std::unexpected(Error::fromSystem("open", path, error));
  if (size > largest) {
    return std::unexpected(
        Error::failed("open", path, "it is larger than " + std::to_string(largest >> 20) + " MB"));
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return std::unexpected(Error::failed("read", path, "it could not be read"));
  return bytes;
}

std::string readFileStart(const std::string& path, std::size_t limit) {
  std::ifstream file(toPath(path), std::ios::binary);
  std::string bytes(limit, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(file ? limit : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return bytes;
}

std::string partPathOf(const std::string& path) {
  // 255 bytes is the limit of a name's UTF-8 bytes on Linux and of its
  // UTF-16 units on Windows; a name never has more units than bytes.
  constexpr std::size_t longestName = 255;
  const std::string_view name = lastElement(path);
  // A name too long itself fails as it would without the temporary file.
  if (name.size() + 5 <= longestName || name.size() > longestName) return path + ".part";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(std::hash<std::string_view>{}(name)));
  return path.substr(0, path.size() - name.size()) + ".vinegrid-" + hash + ".part";
}

Result<> writeThroughPart(const std::string& path,
                          const std::function<Result<>(const std::string& part)>& write) {
  const std::string partPath = partPathOf(path);
  auto done = write(partPath);
  if (done) done = renameFile(partPath, path);
  if (!done) {
    std::error_code ignored;
    fs::remove(toPath(partPath), ignored);
  }
  return done;
}

Result<> writeFileThroughPart(const std::string& path, std::string_view bytes) {
  return writeThroughPart(path, [bytes](const std::string& part) { return writeFile(part, bytes); });
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(toPath(a), toPath(b), error) && !error;
}

}  // namespace vg
