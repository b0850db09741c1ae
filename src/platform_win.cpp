// Windows implementation of the platform services: UTF-16 at the system
// boundary, UTF-8 everywhere else.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// After windows.h, which they need.
#include <bcrypt.h>
#include <shellapi.h>
#include <winhttp.h>

#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <system_error>
#include <vector>

#include "text.h"

namespace vg {

namespace {

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                      nullptr);
  return out;
}

// Quotes one argument so that the program's C runtime reads it back as it
// was: backslashes are literal except before a double quote.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    commandLine += argument;
    return;
  }
  commandLine += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    commandLine.append(backslashes, L'\\');
    backslashes = 0;
    commandLine += c;
  }
  commandLine.append(backslashes * 2, L'\\');
  commandLine += L'"';
}

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE handle = nullptr;
  ~Handle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

namespace {

// Writes the UTF-8 bytes it is given to a console window as UTF-16 text,
// holding back a character that is not yet complete.
class ConsoleOutput : public std::streambuf {
 public:
  explicit ConsoleOutput(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(static_cast<char>(c));
    if (c == '\n' || pending_.size() >= 4096) flushComplete();
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    pending_.append(data, static_cast<std::size_t>(count));
    flushComplete();
    return count;
  }
  int sync() override {
    flushComplete();
    return 0;
  }

 private:
  void flushComplete() {
    // The end of the last complete character: stop before a lead byte whose
    // continuation bytes have not all arrived.
    std::size_t end = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;
      const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (needed > back) end = pending_.size() - back;
      break;
    }
    const std::wstring text = wide(std::string_view(pending_).substr(0, end));
    DWORD written = 0;
    if (!text.empty()) {
      WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    pending_.erase(0, end);
  }

  HANDLE console_;
  std::string pending_;
};

// Reads a console window's input as UTF-16 and hands it on as UTF-8.
class ConsoleInput : public std::streambuf {
 public:
  explicit ConsoleInput(HANDLE console) : console_(console) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    wchar_t buffer[1024];
    DWORD got = 0;
    if (!ReadConsoleW(console_, buffer, 1024, &got, nullptr) || got == 0) return traits_type::eof();
    std::wstring text(buffer, got);
    // Keep a surrogate pair whole across reads.
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF && ReadConsoleW(console_, buffer, 1, &got, nullptr) &&
        got == 1) {
      text += buffer[0];
    }
    // Ctrl+Z at the start of a line is the console's end of input.
    if (text.front() == 0x1A) return traits_type::eof();
    text_ = narrow(text);
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  HANDLE console_;
  std::string text_;
};

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The console's code pages as the program found them; 0 without a console.
UINT foundInputCodePage = 0;
UINT foundOutputCodePage = 0;

void restoreCodePages() {
  if (foundOutputCodePage != 0) SetConsoleOutputCP(foundOutputCodePage);
  if (foundInputCodePage != 0) SetConsoleCP(foundInputCodePage);
}

// Ctrl+C or a closed window ends the program without returning from main:
// the code pages are given back first, then the default handling goes on.
BOOL WINAPI onConsoleStop(DWORD) {
  restoreCodePages();
  return FALSE;
}

}  // namespace

// Console windows get UTF-16 text through the console calls; redirected
// output gets the UTF-8 bytes as they are. The code pages are set to UTF-8
// too, which programs started from here (PowerShell) inherit, and are set
// back by restoreConsole.
void prepareConsole() {
  foundInputCodePage = GetConsoleCP();
  foundOutputCodePage = GetConsoleOutputCP();
  SetConsoleCtrlHandler(onConsoleStop, TRUE);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  // Never destroyed: the standard streams use them up to the C++ library's
  // last flush, after every static object of the program is gone.
  static ConsoleOutput* const output = new ConsoleOutput(GetStdHandle(STD_OUTPUT_HANDLE));
  static ConsoleInput* const input = new ConsoleInput(GetStdHandle(STD_INPUT_HANDLE));
  if (isConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    std::cout.rdbuf(output);
  } else {
    _setmode(_fileno(stdout), _O_BINARY);  // the bytes as they are, "\n" unchanged
  }
  if (isConsole(GetStdHandle(STD_INPUT_HANDLE))) std::cin.rdbuf(input);
}

void restoreConsole() {
  std::cout.flush();
  restoreCodePages();
}

std::vector<std::string> commandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) return arguments;
  for (int index = 1; index < count; ++index) arguments.push_back(narrow(list[index]));
  LocalFree(list);
  return arguments;
}

void setConsoleTitle(const std::string& title) { SetConsoleTitleW(wide(title).c_str()); }

namespace {

// The Error of the last failed Windows call.
Error lastError(const char* operation, const std::string& path) {
  return Error::fromSystem(operation, path, {static_cast<int>(GetLastError()), std::system_category()});
}

// The Error of a failed C runtime call, from its error number.
Error runtimeError(const char* operation, const std::string& path, int code) {
  return Error::fromSystem(operation, path, {code, std::generic_category()});
}

}  // namespace

Result<ProgramRun> runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle readEnd;
  Handle writeEnd;
  if (!CreatePipe(&readEnd.handle, &writeEnd.handle, &inheritable, 0)) {
    return std::unexpected(lastError("start", program));
  }
  SetHandleInformation(readEnd.handle, HANDLE_FLAG_INHERIT, 0);
  Handle nullInput{CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               OPEN_EXISTING, 0, nullptr)};
  Handle nullOutput{CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                OPEN_EXISTING, 0, nullptr)};

  std::wstring commandLine;
  appendQuoted(commandLine, wide(program));
  for (const std::string& argument : arguments) {
    commandLine += L' ';
    appendQuoted(commandLine, wide(argument));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullInput.handle;
  startup.hStdOutput = writeEnd.handle;
  startup.hStdError = nullOutput.handle;
  PROCESS_INFORMATION process{};
  // A program named with its folder is started as exactly that file; only a
  // bare name is looked up.
  const std::wstring application = wide(program);
  const bool hasFolder = application.find_first_of(L"\\/:") != std::wstring::npos;
  if (!CreateProcessW(hasFolder ? application.c_str() : nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                      0, nullptr, nullptr, &startup, &process)) {
    return std::unexpected(lastError("start", program));
  }
  Handle processHandle{process.hProcess};
  Handle threadHandle{process.hThread};
  CloseHandle(writeEnd.handle);
  writeEnd.handle = nullptr;

  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd.handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.Output.append(buffer, got);
  }
  WaitForSingleObject(processHandle.handle, INFINITE);
  // PowerShell writes in the console's output code page: UTF-8 when the
  // program's console was set up, else the OEM code page, whose text is
  // turned into UTF-8 here.
  if (!isValidUTF8(run.Output)) {
    const int length =
        MultiByteToWideChar(CP_OEMCP, 0, run.Output.data(), static_cast<int>(run.Output.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, run.Output.data(), static_cast<int>(run.Output.size()), text.data(),
                        length);
    run.Output = narrow(text);
  }
  DWORD exitCode = 0;
  if (GetExitCodeProcess(processHandle.handle, &exitCode)) {
    run.ExitStatus = static_cast<int>(exitCode);
  }
  return run;
}

std::optional<std::vector<FolderEntry>> listFolder(const std::string& folder) {
  std::wstring pattern = wide(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') {
    pattern += L'\\';
  }
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Junctions, symbolic links and mount points are never entered; the
    // reparse tag is in dwReserved0 when the entry is a reparse point.
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !isWindowsLink(found.dwFileAttributes, found.dwReserved0);
    entries.push_back({narrow(name), isFolder});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

Result<> writePrivateFile(const std::string& path, std::string_view bytes) {
  // A new file only: the temporary folder is the user's own.
  const int file =
      _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (file < 0) return std::unexpected(runtimeError("open", path, errno));
  int writeError = 0;
  for (std::size_t written = 0; written < bytes.size();) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    const int put = _write(file, bytes.data() + written, chunk);
    if (put <= 0) {
      writeError = errno;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  const int closeError = _close(file) == 0 ? 0 : errno;
  if (writeError != 0) return std::unexpected(runtimeError("write", path, writeError));
  if (closeError != 0) return std::unexpected(runtimeError("close", path, closeError));
  return {};
}

Result<std::string> secureRandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()),
                                          static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) return std::unexpected(Error::failed("BCryptGenRandom", {}, "no random bytes"));
  return bytes;
}

Result<> writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = _wfopen(wide(path).c_str(), L"wb");
  if (file == nullptr) return std::unexpected(runtimeError("open", path, errno));
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return std::unexpected(runtimeError("write", path, writeError));
  if (!closed) return std::unexpected(runtimeError("close", path, errno));
  return {};
}

Result<> copyFileBytes(const std::string& source, const std::string& destination) {
  // Step by step rather than CopyFileW, so that an error names the step
  // and the file as it does on other systems.
  const auto failure = [](const char* operation, const std::string& path) {
    return std::unexpected(lastError(operation, path));
  };
  const HANDLE from = CreateFileW(wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (from == INVALID_HANDLE_VALUE) return failure("open", source);
  const std::wstring to = wide(destination);
  const HANDLE into =
      CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (into == INVALID_HANDLE_VALUE) {
    auto error = failure("create", destination);
    CloseHandle(from);
    return error;
  }
  std::vector<char> buffer(1 << 20);
  Result<> result;
  for (;;) {
    DWORD read = 0;
    // A failed read is named as POSIX systems name it, where one kernel
    // call reads and writes: the copy to the destination failed.
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      result = failure("copy to", destination);
      break;
    }
    if (read == 0) break;
    DWORD written = 0;
    if (!WriteFile(into, buffer.data(), read, &written, nullptr) || written != read) {
      result = failure("copy to", destination);
      break;
    }
  }
  CloseHandle(from);
  if (!CloseHandle(into) && result) result = failure("close", destination);
  if (!result) DeleteFileW(to.c_str());
  return result;
}

Result<> renameFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(toPath(from), toPath(to), error);
  if (!error) return {};
  return std::unexpected(Error::fromSystem("rename", from, error, to));
}

Result<> createFolders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(toPath(folder), error);
  if (!error && !std::filesystem::is_directory(toPath(folder), error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return std::unexpected(Error::fromSystem("create", folder, error));
  return {};
}

static_assert(FILE_ATTRIBUTE_REPARSE_POINT == 0x400);
static_assert(IsReparseTagNameSurrogate(0x20000000) && !IsReparseTagNameSurrogate(0xDFFFFFFF));

std::string powershellProgram() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::wstring program = std::wstring(folder, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
  const DWORD attributes = GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return narrow(program);
}

namespace {

// Frees what WinHTTP hands out with GlobalAlloc.
std::string takeGlobal(LPWSTR text) {
  if (text == nullptr) return {};
  std::string out = narrow(text);
  GlobalFree(text);
  return out;
}

}  // namespace

std::optional<std::string> automaticProxiesFor(const std::string& url, const std::string& scriptAddress,
                                               bool detect) {
  HINTERNET session = WinHttpOpen(L"VinegridImages/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return std::nullopt;
  const std::wstring script = wide(scriptAddress);
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!script.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script.c_str();
  }
  // The script's server may ask for Windows sign-in: the user's own.
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  std::optional<std::string> proxy;
  if (WinHttpGetProxyForUrl(session, wide(url).c_str(), &options, &info)) {
    // The script has decided for this very address: its bypass list is
    // only let go of.
    const std::string named = takeGlobal(info.lpszProxy);
    takeGlobal(info.lpszProxyBypass);
    proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? named : "";
  }
  WinHttpCloseHandle(session);
  return proxy;
}

std::optional<ProxySettings> systemProxySettings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&settings)) return std::nullopt;
  ProxySettings read;
  read.AutoDetect = settings.fAutoDetect != FALSE;
  read.ScriptAddress = takeGlobal(settings.lpszAutoConfigUrl);
  read.Manual = takeGlobal(settings.lpszProxy);
  read.Bypass = takeGlobal(settings.lpszProxyBypass);
  return read;
}

bool inputIsInteractive() { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }

bool openWithDefaultProgram(const std::string& path) {
  // ShellExecute answers above 32 for success.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

std::string typedFolder(std::string text) { return text; }

std::string systemLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
  return narrow(name);
}

std::string temporaryFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return ".";
  return narrow(std::wstring_view(buffer, length));
}

std::filesystem::path toPath(std::string_view text) { return std::filesystem::path(wide(text)); }

std::string pathText(const std::filesystem::path& path) { return narrow(path.native()); }

}  // namespace vg
