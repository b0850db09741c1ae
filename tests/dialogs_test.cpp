#include "dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// A stand-in for PowerShell (tests/fake_powershell.cpp) that records its
// arguments, the script file it was given and its standard input, writes
// to its error output, prints `output` and exits with `status`.
class FakePowershell {
 public:
  FakePowershell(const std::string& output, int status) {
    test::writeFile(folder_ / "output", output);
    test::writeFile(folder_ / "status", std::to_string(status));
#ifdef _WIN32
    _wputenv_s(L"VINEGRID_FAKE_POWERSHELL", folder_.path().c_str());
#else
    ::setenv("VINEGRID_FAKE_POWERSHELL", folder_.text().c_str(), 1);
#endif
    fs::create_directory(folder_ / "temp");
    host_ = {VINEGRID_FAKE_POWERSHELL_PROGRAM, pathText(folder_ / "temp")};
  }
  const DialogHost& host() const { return host_; }
  std::string recorded(const char* what) const { return test::readFile(folder_ / what); }
  fs::path scriptFolder() const { return folder_ / "temp"; }

 private:
  test::TempFolder folder_;
  DialogHost host_;
};

TEST(DialogScripts, TemplatesHaveTheirExactLength) {
  EXPECT_EQ(folderScriptTemplate.size(), 691u);
  EXPECT_EQ(nameScriptTemplate.size(), 239u);
  EXPECT_TRUE(folderScriptTemplate.starts_with("\nAdd-Type -AssemblyName System.Windows.Forms"));
  EXPECT_TRUE(folderScriptTemplate.ends_with("  [Console]::Out.Write($d.SelectedPath)\n}\n"));
}

TEST(DialogScripts, ValuesGoInOrderWithQuotesDoubled) {
  const std::string script = fillScript(nameScriptTemplate, {"It's %s", "REZA_'x'"});
  EXPECT_NE(script.find("InputBox('Type the rest of the name after REZA_','It''s %s',"
                        "'REZA_''x''')\n"),
            std::string::npos)
      << script;
}

TEST(DialogScripts, FolderDialogRunsPowershellWithSixArguments) {
  FakePowershell powershell("  /home/quiz/Round 3 \r\n", 0);
  EXPECT_EQ(windowsFolderDialog(powershell.host(), "It's here"), "/home/quiz/Round 3");
  const std::string scriptPath = pathText(powershell.scriptFolder() / "vgc-folder.ps1");
  EXPECT_EQ(powershell.recorded("arguments"),
            "-NoProfile\n-ExecutionPolicy\nBypass\n-STA\n-File\n" + scriptPath + "\n");
  EXPECT_EQ(powershell.recorded("script"), fillScript(folderScriptTemplate, {"It's here"}));
  EXPECT_NE(powershell.recorded("script").find("$d.Description = 'It''s here'\n"), std::string::npos);
  EXPECT_EQ(powershell.recorded("input"), "");
#ifndef _WIN32
  EXPECT_EQ(fs::status(scriptPath).permissions() & fs::perms::all, fs::perms(0644));
#endif
}

TEST(DialogScripts, NonASCIIFolderNamesSurvive) {
  const struct {
    std::string printed, folder;
  } cases[] = {
      {"C:\\Users\\Zo\u00eb\\Quiz \u00c9t\u00e9 \u4e09\r\n",
       "C:\\Users\\Zo\u00eb\\Quiz \u00c9t\u00e9 \u4e09"},
#ifdef _WIN32
      // Not UTF-8: read in the OEM code page, where 0x89 is ë.
      {"C:\\Zo\x89\r\n", "C:\\Zo\u00eb"},
#endif
  };
  for (const auto& c : cases) {
    FakePowershell powershell(c.printed, 0);
    EXPECT_EQ(windowsFolderDialog(powershell.host(), "Where"), c.folder);
  }
}

TEST(DialogScripts, InputBoxScriptIsOverwrittenEachTime) {
  FakePowershell powershell("Quiz", 0);
  test::writeFile(powershell.scriptFolder() / "vgc-name.ps1", std::string(5000, '#'));
  EXPECT_EQ(windowsInputBox(powershell.host(), "Title", "REZA_"), "Quiz");
  EXPECT_EQ(test::readFile(powershell.scriptFolder() / "vgc-name.ps1"),
            fillScript(nameScriptTemplate, {"Title", "REZA_"}));
}

TEST(DialogScripts, FailuresFallBackToTheConsole) {
  FakePowershell failing("/ignored", 1);
  DialogHost missingProgram{(failing.scriptFolder() / "no-such-program").string(),
                            failing.scriptFolder().string()};
  DialogHost unwritable{failing.host().Program, (failing.scriptFolder() / "missing").string()};
  DialogHost none{"", failing.scriptFolder().string()};
  for (const DialogHost& host : {failing.host(), missingProgram, unwritable, none}) {
    test::ScriptedConsole scripted("  \"/home/quiz/Round 3\"  \n");
    EXPECT_EQ(pickFolderPrompt(scripted.console, host, "Select the INPUT folder"), "/home/quiz/Round 3")
        << host.Program;
    EXPECT_EQ(scripted.out.str(), "Select the INPUT folder: ");
  }
}

// What a Linux terminal makes of a dropped folder, and ~ typed by habit.
// Windows takes such text as it stands.
TEST(DialogScripts, TypedFoldersAreUnquotedAndTildeIsHome) {
#ifdef _WIN32
  const std::string home = "~";
#else
  const char* variable = std::getenv("HOME");
  ASSERT_NE(variable, nullptr);
  const std::string home = variable;
#endif
  const bool posix = home != "~";
  const struct {
    std::string typed, posix, windows;
  } cases[] = {
      {"'/home/me/Quiz Night'", "/home/me/Quiz Night", "'/home/me/Quiz Night'"},
      {"'/home/me/Bob'\\''s Quiz'", "/home/me/Bob's Quiz", "'/home/me/Bob'\\''s Quiz'"},
      {"~/Quiz", home + "/Quiz", "~/Quiz"},
      {"'~/Quiz Night'", home + "/Quiz Night", "'~/Quiz Night'"},
      {"~", home, "~"},
      {"~other/Quiz", "~other/Quiz", "~other/Quiz"},  // another user's home is not guessed
      {"/srv/It's here", "/srv/It's here", "/srv/It's here"},
      {"'", "'", "'"},
  };
  for (const auto& c : cases) {
    test::ScriptedConsole scripted(c.typed + "\n");
    EXPECT_EQ(pickFolderPrompt(scripted.console, DialogHost{}, "Where"), posix ? c.posix : c.windows)
        << c.typed;
  }
}

TEST(DialogScripts, ChosenFolderSkipsTheConsole) {
  FakePowershell powershell("/home/quiz", 0);
  test::ScriptedConsole scripted("/never/read\n");
  EXPECT_EQ(pickFolderPrompt(scripted.console, powershell.host(), "Where"), "/home/quiz");
  EXPECT_EQ(scripted.out.str(), "");
}

TEST(AskREZAName, ShapesTheConsoleAnswer) {
  const struct {
    std::string answer, name;
  } cases[] = {
      {"Capital Cities", "REZA_Capital Cities"},
      {"REZA Capital Cities", "REZA Capital Cities"},
      {"reza Capital Cities", "reza Capital Cities"},
      {"REZAx", "REZAx"},
      {"RE", "REZA_RE"},
      {"Film: 1980s", "REZA_Film - 1980s"},
      {"Who?", "REZA_Who"},
      {"  \"Round 3\"  ", "REZA_Round 3"},
      {"../../etc", "REZA_..-..-etc"},
      {"REZA_", ""},
      {"reza_", ""},
      {"\"\"", ""},
      {"", ""},
  };
  DialogHost none{"", ""};
  for (const auto& c : cases) {
    test::ScriptedConsole scripted(c.answer + "\n");
    EXPECT_EQ(askREZAName(scripted.console, none), c.name) << c.answer;
    EXPECT_EQ(scripted.out.str(), "Folder name [REZA_]: ");
  }
  test::ScriptedConsole endOfInput("");
  EXPECT_EQ(askREZAName(endOfInput.console, none), "");
}

TEST(AskREZAName, InputBoxAnswerIsUsedWithoutAsking) {
  FakePowershell quiz("Pub Quiz", 0);
  test::ScriptedConsole scripted("never read\n");
  EXPECT_EQ(askREZAName(scripted.console, quiz.host()), "REZA_Pub Quiz");
  EXPECT_EQ(scripted.out.str(), "");
  EXPECT_NE(quiz.recorded("script").find("'Finish the Vinegrid folder name','REZA_')"), std::string::npos);

  FakePowershell unchanged("REZA_", 0);
  test::ScriptedConsole notAsked("Capitals\n");
  EXPECT_EQ(askREZAName(notAsked.console, unchanged.host()), "");
  EXPECT_EQ(notAsked.out.str(), "");
}

}  // namespace
}  // namespace vg
