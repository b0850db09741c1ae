// Finding question files: the `Item` record and `collect`, over the
// ordered folder walk of paths.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "topic.h"

namespace vg {

// One question found in an input folder.
struct Item {
  std::string Path;                // the file's full path: input folder, subfolders, file name
  std::string Clue;                // may be empty
  std::string Answer;              // never empty
  Topic Context = Topic::Generic;  // given by contextOf
};

// File names (compared in lower case) that are never questions.
inline constexpr std::array<std::string_view, 5> skipNames{"-00-readme.txt", "readme.txt", "readme.md",
                                                           ".ds_store", "thumbs.db"};

// The extensions a question file may have (compared in lower case).
inline constexpr std::array<std::string_view, 5> questionExtensions{".txt", ".jpg", ".png", ".jpeg", ".webp"};

// Every question file in `folder` and below, in walk order, except those in
// the subfolder `outputFolder` (see walkFolder). Never fails: an unreadable
// folder gives an empty or shorter list. Topics are guessed with the words
// of `language` too (see contextOf).
std::vector<Item> collect(const std::string& folder, const std::string& outputFolder = {},
                          std::string_view language = "en");

}  // namespace vg
