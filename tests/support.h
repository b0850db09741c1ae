// Test helpers: a fresh temporary folder per test, small file utilities,
// and the machine's own shell for the tools that make test data.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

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
  // The path of `relative` ("a/b" for a file b in a folder a) inside the
  // folder, written with the system's own separator as the program writes
  // the paths it joins.
  std::filesystem::path operator/(std::string_view relative) const {
    return (path_ / relative).make_preferred();
  }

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

// A console input that a test feeds while the program waits on it, the
// way a person types: reading blocks until a line is fed or the input is
// closed (then it ends). For runs that must stay open while a test does
// something else beside them.
class LineFeed : public std::streambuf {
 public:
  void feed(const std::string& text);
  void close();

 protected:
  int_type underflow() override;

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::string waiting_;
  std::string reading_;
  bool closed_ = false;
};

// Sets an environment variable (a proxy, as a user sets one) for one
// test, and takes it away after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

// Writes `content` to `path`, creating missing parent folders.
void writeFile(const std::filesystem::path& path, std::string_view content = "x");

// `bytes` bytes that pass for a song without tags: an MP3 frame header,
// then `fill` repeated. For tests where only a song's name and size matter.
std::string songBytes(std::size_t bytes, char fill = 'a');

// The whole content of a file, or empty text when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Windows error codes the tests meet (windows.h names them ERROR_...).
enum class WindowsError { FileNotFound = 2, PathNotFound = 3 };

// The system's text for a failure, as the program reports it: the POSIX
// error's text, or under Windows the text of the Windows error.
std::string errorText(std::errc posixError, WindowsError windowsError);

// Runs `script` with the POSIX shell of the machine the tests run on, the
// way std::system does, and gives 0 when it succeeded. Under Wine that is the
// Linux host's shell, so ffmpeg and openssl make test data there too.
int hostShell(const std::string& script);

// `path` as the host's shell names it: the same path on POSIX systems, the
// Linux path of a Windows path under Wine.
std::string hostPath(const std::filesystem::path& path);

// Single-quotes a text for the shell.
std::string shellQuoted(const std::string& text);

}  // namespace vg::test
