// Starts a program with this process's console window as its standard
// input, output and error, waits for it and exits with its exit code.
// Before, it sets the console's code pages to 850, as a user's window may
// have them; after, it shows them as "code pages after: INPUT OUTPUT".
// The console test runs it inside a pseudo console: a program started
// there directly would inherit the test's redirected handles instead.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

int wmain() {
  // The command line after this program's own name, as it was written.
  std::wstring commandLine = GetCommandLineW();
  bool quoted = false;
  std::size_t at = 0;
  for (; at < commandLine.size(); ++at) {
    if (commandLine[at] == L'"') quoted = !quoted;
    if (commandLine[at] == L' ' && !quoted) break;
  }
  commandLine.erase(0, commandLine.find_first_not_of(L' ', at));

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&](const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open(L"CONIN$");
  startup.hStdOutput = open(L"CONOUT$");
  startup.hStdError = startup.hStdOutput;
  SetConsoleCP(850);
  SetConsoleOutputCP(850);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return 120;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 121;
  GetExitCodeProcess(child.hProcess, &code);
  const std::wstring after = L"\r\ncode pages after: " + std::to_wstring(GetConsoleCP()) + L" " +
                             std::to_wstring(GetConsoleOutputCP()) + L"\r\n";
  DWORD written = 0;
  WriteConsoleW(startup.hStdOutput, after.data(), static_cast<DWORD>(after.size()), &written, nullptr);
  return static_cast<int>(code);
}
