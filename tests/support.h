// Test helpers: a fresh temporary folder per test, small file utilities,
// and the machine's own shell for the tools that make test data.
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

// Runs `script` with the POSIX shell of the machine the tests run on, the
// way std::system does, and gives its exit status. Under Wine that is the
// Linux host's shell, so ffmpeg and openssl make test data there too.
int hostShell(const std::string& script);

// `path` as the host's shell names it: the same path on POSIX systems, the
// Linux path of a Windows path under Wine.
std::string hostPath(const std::filesystem::path& path);

// Single-quotes a text for the shell.
std::string shellQuoted(const std::string& text);

}  // namespace vg::test
