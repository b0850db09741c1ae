// Test helpers.
#include "support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "platform.h"
#endif

namespace fs = std::filesystem;

namespace vg::test {

TempFolder::TempFolder() {
  std::random_device random;
  for (;;) {
    path_ = fs::temp_directory_path() / ("vinegrid-test-" + std::to_string(random()));
    // A clash with an existing folder makes create_directory return false, so the loop draws
    // another number; any other failure throws.
    if (fs::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  // Each call here takes an error code instead of throwing, since an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  // Give back the rights a test may have taken away, so everything goes.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // is_directory follows links, so without the symlink check a link could change the rights of a
    // folder outside this one.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // The iterator opens a folder only when it is next incremented, so the rights added here
      // come in time for the descent.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

// Only the pointer is kept for the destructor, so `name` must outlive this object, as a string
// literal does.
ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

ScopedVariable::~ScopedVariable() {
#ifdef _WIN32
  _putenv_s(name_, "");
#else
  unsetenv(name_);
#endif
}

void writeFile(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string songBytes(std::size_t bytes, char fill) {
  std::string song = "\xFF\xFB\x90\x64";
  // songBytes(10) gives the four header bytes and six of `fill`; songBytes(2) gives just the first
  // two header bytes.
  song.resize(std::max(bytes, song.size()), fill);
  song.resize(bytes);
  return song;
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  // A missing or empty file inserts nothing and only sets a fail flag on `content`, so the result
  // is empty text.
  content << file.rdbuf();
  return content.str();
}

std::string errorText([[maybe_unused]] std::errc posixError, [[maybe_unused]] WindowsError windowsError) {
#ifdef _WIN32
  return std::system_category().message(static_cast<int>(windowsError));
#else
  return std::make_error_code(posixError).message();
#endif
}

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

#ifdef _WIN32

std::string hostPath(const fs::path& path) {
  // Wine's own export; Windows has no such thing.
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  static const auto unixFileName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixFileName == nullptr) throw std::runtime_error("making test data needs Wine's host shell");
  char* name = unixFileName(fs::absolute(path).c_str());
  if (name == nullptr) throw std::runtime_error("no host path for " + path.string());
  std::string text(name);
  // The name was allocated on the process heap, so it is freed there, after `text` has copied it.
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

int hostShell(const std::string& script) {
  // Wine starts a Linux program without waiting for it or learning its exit
  // status, so the script writes its status to a file when it ends.
  const TempFolder folder;
  const std::string status = hostPath(folder / "status");
  // The parentheses run the script in a subshell, so an `exit 3` in it still reaches the echo. The
  // status goes to a .part file first and is then renamed, so the polling below can't read a
  // half-written number.
  writeFile(folder / "script.sh", "PATH=/usr/local/bin:/usr/bin:/bin\n(\n" + script + "\n)\necho $? > " +
                                      shellQuoted(status + ".part") + " && mv " +
                                      shellQuoted(status + ".part") + " " + shellQuoted(status) + "\n");
  // CreateProcessW may write to its command line, so this must be a modifiable string.
  std::wstring commandLine = L"sh \"" + toPath(hostPath(folder / "script.sh")).native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Counts only the sleeps: 120,000 of 5 ms, so at least ten minutes before giving up with -1.
  for (int waited = 0; waited < 600'000; waited += 5) {
    std::error_code ignored;
    if (fs::exists(folder / "status", ignored)) return std::stoi(readFile(folder / "status"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

#else

std::string hostPath(const fs::path& path) { return path.string(); }

// On POSIX this is a wait status, not the plain exit code (exit 1 commonly shows as 256), so
// compare it only with zero.
int hostShell(const std::string& script) { return std::system(script.c_str()); }

#endif

void LineFeed::feed(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    waiting_ += text;
  }
  ready_.notify_all();
}

void LineFeed::close() {
  {
    std::lock_guard lock(mutex_);
    // Text already fed is not dropped: underflow reports the end only once `waiting_` is empty.
    closed_ = true;
  }
  ready_.notify_all();
}

LineFeed::int_type LineFeed::underflow() {
  if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !waiting_.empty() || closed_; });
  if (waiting_.empty()) return traits_type::eof();
  // The stream reads straight from `reading_`, outside the lock. That holds because feed touches
  // only `waiting_`, and `reading_` is replaced only here, once its characters are used up.
  reading_ = std::move(waiting_);
  // A moved-from string has unspecified content, so it is emptied before feed appends to it again.
  waiting_.clear();
  setg(reading_.data(), reading_.data(), reading_.data() + reading_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace vg::test
