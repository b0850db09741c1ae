// Test helpers: a fresh temporary folder per test and small file utilities.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"

namespace vg::test {

// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string text() const { return path_.string(); }
  // The path of `relative` inside the folder.
  std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

// A console that reads the scripted `answers` and records what is printed.
struct ScriptedConsole {
  explicit ScriptedConsole(const std::string& answers) : in(answers) {}
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
};

// Writes `content` to `path`, creating missing parent folders.
void writeFile(const std::filesystem::path& path, std::string_view content = "x");

// The whole content of a file, or empty text when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace vg::test
