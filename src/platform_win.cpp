// Windows implementation of the platform services: UTF-16 at the system
// boundary, UTF-8 everywhere else.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include "platform.h"

#include <system_error>

namespace vg {

namespace {

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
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

void prepareConsole() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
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

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle readEnd;
  Handle writeEnd;
  if (!CreatePipe(&readEnd.handle, &writeEnd.handle, &inheritable, 0)) return run;
  SetHandleInformation(readEnd.handle, HANDLE_FLAG_INHERIT, 0);
  Handle nullInput{CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr)};
  Handle nullOutput{CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, OPEN_EXISTING, 0, nullptr)};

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
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return run;
  }
  run.Started = true;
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
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Junctions and symbolic links are reparse points: never entered.
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    entries.push_back({narrow(name), isFolder});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

std::expected<void, std::string> copyFileBytes(const std::string& source,
                                               const std::string& destination) {
  const std::wstring to = wide(destination);
  if (CopyFileW(wide(source).c_str(), to.c_str(), FALSE)) return {};
  const std::string reason = std::system_category().message(static_cast<int>(GetLastError()));
  DeleteFileW(to.c_str());
  return std::unexpected("copy " + source + " to " + destination + ": " + reason);
}

std::string powershellProgram() { return "powershell"; }

std::FILE* openFile(const std::string& path, const char* mode) {
  return _wfopen(wide(path).c_str(), wide(mode).c_str());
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
