// Finding question files: the ordered folder walk shared by the question
// and song scans, the `Item` record, and `collect`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

// One question found in an input folder.
struct Item {
  std::string Path;     // the file's full path: input folder, subfolders, file name
  std::string Clue;     // may be empty
  std::string Answer;   // never empty
  std::string Context;  // the topic word given by contextOf
};

// File names (compared in lower case) that are never questions.
inline constexpr std::array<std::string_view, 5> skipNames{
    "-00-readme.txt", "readme.txt", "readme.md", ".ds_store", "thumbs.db"};

// The extensions a question file may have (compared in lower case).
inline constexpr std::array<std::string_view, 5> questionExtensions{".txt", ".jpg", ".png",
                                                                  ".jpeg", ".webp"};

// Calls `onFile` with the full path and the name of every file below
// `folder` (neither a folder nor a named pipe, socket or device), depth first, the entries of each folder in
// ascending byte order of their names and each subfolder's contents at the
// subfolder's place in that order. Symbolic links are reported as entries
// and never followed; entries and folders that cannot be read are passed
// over silently.
void walkFolder(const std::string& folder,
                const std::function<void(const std::string& path, const std::string& name)>& onFile);

// The extension of a file name, from its last "." to its end; empty when
// the name holds no ".".
std::string_view extensionOf(std::string_view name);

// The last element of a path: what follows its last separator ("/", and
// on Windows "\" too).
std::string_view lastElement(std::string_view path);

// True when a regular file of more than `bytes` bytes stands at `path`.
bool isFileLargerThan(const std::string& path, std::uintmax_t bytes);

// Every question file in `folder` and below, in walk order. Never fails: an
// unreadable folder gives an empty or shorter list.
std::vector<Item> collect(const std::string& folder);

}  // namespace vg
