// Decisions of the Windows platform code, tested everywhere; and under
// Windows the console window, where the program is run in a pseudo console
// as in a window opened by a double-click, its answers typed as keys, and
// the PowerShell it starts.
#ifdef _WIN32
// Pseudo consoles came with Windows 10 1809.
#define _WIN32_WINNT 0x0A00
#define NTDDI_VERSION 0x0A000006
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>

#include "platform.h"
#include "support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace vg {
namespace {

TEST(WindowsFolderEntries, OnlyNameSurrogatesAreLinks) {
  constexpr std::uint32_t directory = 0x10, reparsePoint = 0x400, offline = 0x1000;
  const struct {
    const char* kind;
    std::uint32_t attributes, tag;
    bool link;
  } cases[] = {
      {"symbolic link", directory | reparsePoint, 0xA000000C, true},
      {"junction or mount point", directory | reparsePoint, 0xA0000003, true},
      {"WSL symbolic link", reparsePoint, 0xA000001D, true},
      {"cloud files folder", directory | reparsePoint, 0x9000001A, false},
      {"cloud files placeholder", reparsePoint | offline, 0x9000601A, false},
      {"OneDrive folder", directory | reparsePoint, 0x80000021, false},
      {"deduplicated file", reparsePoint, 0x80000013, false},
      {"unknown tag", directory | reparsePoint, 0x00001234, false},
      {"plain folder with a stale tag", directory, 0xA000000C, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWindowsLink(c.attributes, c.tag), c.link) << c.kind;
}

#ifndef _WIN32
TEST(CreateFolders, NewFoldersGet0755WhateverTheUmask) {
  test::TempFolder folder;
  fs::create_directory(folder / "kept");
  fs::permissions(folder / "kept", fs::perms(0700));
  for (const mode_t mask : {mode_t{0}, mode_t{002}, mode_t{077}}) {
    std::string top = "m";
    top.append(std::to_string(mask));
    const mode_t previous = ::umask(mask);
    const auto created = createFolders((folder / "kept" / top / "b/c/").string());
    ::umask(previous);
    EXPECT_TRUE(created) << created.error().text();
    for (const char* below : {"", "/b", "/b/c"}) {
      const std::string made = top + below;
      EXPECT_EQ(fs::status(folder / "kept" / made).permissions(), fs::perms(0755)) << made << " " << mask;
    }
  }
  EXPECT_EQ(fs::status(folder / "kept").permissions(), fs::perms(0700));  // was there: left alone
  test::writeFile(folder / "file");
  const std::string notAFolder = std::make_error_code(std::errc::not_a_directory).message();
  EXPECT_EQ(createFolders((folder / "file/sub").string()).error().Reason, notAFolder);
  EXPECT_EQ(createFolders((folder / "file").string()).error().Reason, notAFolder);
  EXPECT_TRUE(createFolders(folder.text()));
}
#endif

}  // namespace
}  // namespace vg

#ifdef _WIN32

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "dialogs.h"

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
  if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0) ||
      !CreatePipe(&outputRead, &outputWrite, nullptr, 0)) {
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
      if (available > 0 &&
          ReadFile(outputRead, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) {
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
  const fs::path picture =
      folder.path() / L"REZA_Quiz \u00dcn\u00ef \u4e09 \U0001F3B5" / L"QQW_Ville^^_Z\u00fcrich.jpg";
  EXPECT_TRUE(fs::exists(picture)) << run.screen;
  // The console writes runs of text between cursor moves: look for pieces.
  // (Wine's console draws a character beyond U+FFFF as two replacement
  // cells, so the name is looked for without its last one.)
  for (const std::string shown :
       {"\x1b]0;Vinegrid Converter\x07", "Pays \u00e9t\u00e9", "\u2192", "code pages after: 850 850",
        "QQW_Ville^^_Z\u00fcrich.jpg", "REZA_Quiz \u00dcn\u00ef \u4e09 ",
        "(no photo available \u2014 the answer is printed on a card)"}) {
    EXPECT_NE(run.screen.find(shown), std::string::npos) << shown << "\n" << run.screen;
  }
}

TEST(SystemPowershell, OnlyTheSystemsOwnIsStarted) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string program = powershellProgram();
  if (!program.empty()) {
    EXPECT_EQ(program, pathText(std::wstring(system, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe"));
  }
  // The fake PowerShell sits beside this test program, ready to answer
  // "C:\planted": the dialogs never start it.
  test::TempFolder folder;
  test::writeFile(folder / "output", "C:\\planted");
  test::writeFile(folder / "status", "0");
  _wputenv_s(L"VINEGRID_FAKE_POWERSHELL", folder.path().c_str());
  EXPECT_TRUE(
      fs::exists(fs::path(toPath(VINEGRID_FAKE_POWERSHELL_PROGRAM)).parent_path() / "vinegrid_tests.exe"));
  EXPECT_NE(windowsFolderDialog(defaultDialogHost(), "Where"), "C:\\planted");
  EXPECT_FALSE(fs::exists(folder / "arguments"));
}

}  // namespace
}  // namespace vg

#endif
