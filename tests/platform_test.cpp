// The console window under Windows: the program is run in a pseudo console
// as in a window opened by a double-click, its answers typed as keys.
#ifdef _WIN32
// Pseudo consoles came with Windows 10 1809.
#define _WIN32_WINNT 0x0A00
#define NTDDI_VERSION 0x0A000006
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <gtest/gtest.h>

#ifdef _WIN32

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

struct ConsoleRun {
  int exitCode = -1;
  std::string screen;  // what the console sent to its terminal, UTF-8 with VT sequences
};

// Runs `commandLine` through the console launcher in a new pseudo console,
// types `keys` (UTF-8, "\r" for Enter) and collects the terminal output.
ConsoleRun runInConsole(const std::wstring& commandLine, const std::string& keys) {
  ConsoleRun run;
  HANDLE inputRead, inputWrite, outputRead, outputWrite;
  if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0) || !CreatePipe(&outputRead, &outputWrite, nullptr, 0)) {
    return run;
  }
  HPCON console = nullptr;
  if (FAILED(CreatePseudoConsole({160, 50}, inputRead, outputWrite, 0, &console))) {
    for (HANDLE handle : {inputRead, inputWrite, outputRead, outputWrite}) CloseHandle(handle);
    return run;
  }
  // Reads what is there without blocking: the console may keep its end of
  // the pipe open after it is closed. Once told to stop, it ends when
  // nothing more has come for a while.
  std::atomic<bool> stop = false;
  std::thread reader([&] {
    char buffer[4096];
    int quiet = 0;
    while (!stop || quiet < 20) {
      DWORD available = 0, got = 0;
      if (!PeekNamedPipe(outputRead, nullptr, 0, nullptr, &available, nullptr)) break;
      if (available > 0 && ReadFile(outputRead, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) {
        run.screen.append(buffer, got);
        quiet = 0;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++quiet;
      }
    }
  });

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  InitializeProcThreadAttributeList(list, 1, 0, &size);
  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr,
                            nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  std::wstring line = L"\"" + toPath(VINEGRID_CONSOLE_LAUNCHER).native() + L"\" " + commandLine;
  PROCESS_INFORMATION child{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                     nullptr, &startup.StartupInfo, &child)) {
    DWORD written = 0;
    WriteFile(inputWrite, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
    if (WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(child.hProcess, &code);
      run.exitCode = static_cast<int>(code);
    } else {
      TerminateProcess(child.hProcess, 1);
    }
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  DeleteProcThreadAttributeList(list);
  ClosePseudoConsole(console);
  stop = true;
  reader.join();
  for (HANDLE handle : {inputRead, inputWrite, outputRead, outputWrite}) CloseHandle(handle);
  return run;
}

TEST(ConsoleWindow, TypedAndShownTextIsUnicode) {
  test::TempFolder folder;
  test::writeFile(folder.path() / L"Pays \u00e9t\u00e9" / L"QQW_Ville^^_Z\u00fcrich.txt");
  const std::wstring commandLine = L"\"" + toPath(VINEGRID_OFFLINE_PROGRAM).native() + L"\" \"" +
                                   (folder.path() / L"Pays \u00e9t\u00e9").native() + L"\"";
  // Where to save, a name with letters beyond ASCII (one of them a
  // surrogate pair in UTF-16), no numbering, Enter to close.
  const ConsoleRun run =
      runInConsole(commandLine, pathText(folder.path()) + "\rQuiz \u00dcn\u00ef \u4e09 \U0001F3B5\rn\r\r");
  EXPECT_EQ(run.exitCode, 0) << run.screen;
  // The name typed at the console became the folder's name, and the
  // question's picture is in it.
  const fs::path picture = folder.path() / L"REZA_Quiz \u00dcn\u00ef \u4e09 \U0001F3B5" / L"QQW_Ville^^_Z\u00fcrich.jpg";
  EXPECT_TRUE(fs::exists(picture)) << run.screen;
  // The console writes runs of text between cursor moves: look for pieces.
  // (Wine's console draws a character beyond U+FFFF as two replacement
  // cells, so the name is looked for without its last one.)
  for (const std::string shown : {"\x1b]0;Vinegrid Converter\x07", "Pays \u00e9t\u00e9", "\u2192",
                                  "QQW_Ville^^_Z\u00fcrich.jpg", "REZA_Quiz \u00dcn\u00ef \u4e09 ",
                                  "(no photo available \u2014 the answer is printed on a card)"}) {
    EXPECT_NE(run.screen.find(shown), std::string::npos) << shown << "\n" << run.screen;
  }
}

}  // namespace
}  // namespace vg

#endif
