// Folder and name questions through PowerShell scripts or the console.
#include "dialogs.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

#include "platform.h"
#include "qqw.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

// Asks for a folder or a name by filling a PowerShell script template, running it and taking what
// it writes to standard output as the answer. Cancelling, a failed run and a missing program all
// come back as the same empty text, which is what sends the two prompting functions on to the
// console. Both scripts therefore pipe the output of `Add-Type` to `Out-Null`, and this one writes
// a path only after OK. Its topmost owner window sits far off the screen, so the browser has a
// parent to come up in front with.
const std::string_view folderScriptTemplate =
    "\n"
    "Add-Type -AssemblyName System.Windows.Forms | Out-Null\n"
    "[System.Windows.Forms.Application]::EnableVisualStyles()\n"
    "$owner = New-Object System.Windows.Forms.Form\n"
    "$owner.TopMost = $true\n"
    "$owner.ShowInTaskbar = $false\n"
    "$owner.StartPosition = 'Manual'\n"
    "$owner.Location = New-Object System.Drawing.Point(-2000, -2000)\n"
    "$owner.Size = New-Object System.Drawing.Size(1, 1)\n"
    "$owner.Show()\n"
    "$d = New-Object System.Windows.Forms.FolderBrowserDialog\n"
    "$d.Description = '%s'\n"
    "$d.ShowNewFolderButton = $true\n"
    "$d.RootFolder = [System.Environment+SpecialFolder]::Desktop\n"
    "$result = $d.ShowDialog($owner)\n"
    "$owner.Close()\n"
    "if ($result -eq [System.Windows.Forms.DialogResult]::OK) {\n"
    "  [Console]::Out.Write($d.SelectedPath)\n"
    "}\n";

// The placeholders are filled by position, so their order here must match the title and preset
// that windowsInputBox passes.
const std::string_view nameScriptTemplate =
    "\n"
    "Add-Type -AssemblyName Microsoft.VisualBasic | Out-Null\n"
    "Add-Type -AssemblyName System.Windows.Forms | Out-Null\n"
    "$r = [Microsoft.VisualBasic.Interaction]::InputBox("
    "'Type the rest of the name after REZA_','%s','%s')\n"
    "[Console]::Out.Write($r)\n";

namespace {

// Trims, then removes every double quote at the beginning and the end.
std::string cleanAnswer(std::string_view answer) {
  std::string text = trim(answer);
  const auto begin = text.find_first_not_of('"');
  // Empty text or nothing but quotes ends here, so the search from the end below always finds a
  // character. Quotes inside the text stay.
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of('"');
  return text.substr(begin, end - begin + 1);
}

}  // namespace

DialogHost defaultDialogHost() { return {powershellProgram(), temporaryFolder()}; }

std::string fillScript(std::string_view scriptTemplate, const std::vector<std::string>& values) {
  std::string script;
  std::size_t start = 0;
  for (const std::string& value : values) {
    // The search runs over the template and not the text built so far, so a "%s" inside a value is
    // copied as it is. Values left over are dropped; placeholders left over stay in the script.
    const auto placeholder = scriptTemplate.find("%s", start);
    if (placeholder == std::string_view::npos) break;
    script.append(scriptTemplate.substr(start, placeholder - start));
    for (const char c : value) {
      if (c == '\'') script.push_back('\'');
      script.push_back(c);
    }
    start = placeholder + 2;
  }
  script.append(scriptTemplate.substr(start));
  return script;
}

namespace {

// Writes `script` to `fileName` in the host's script folder and runs it
// with PowerShell; gives its trimmed standard output, or empty text when
// there is no program, the script cannot be written, the program does not
// start or it ends with a non-zero status.
std::string runDialogScript(const DialogHost& host, std::string_view fileName, const std::string& script) {
  if (host.Program.empty()) return {};
  const fs::path scriptPath = toPath(host.ScriptFolder) / toPath(fileName);
  {
    std::ofstream file(scriptPath, std::ios::binary | std::ios::trunc);
    if (!file.write(script.data(), static_cast<std::streamsize>(script.size()))) return {};
    // Buffered text may reach the disk only now, so a full disk can show up here rather than at
    // the write. The file must also be closed before PowerShell opens it.
    file.close();
    if (!file) return {};
  }
  std::error_code ignored;
  fs::permissions(
      scriptPath,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
      ignored);
  // `-NoProfile` keeps a profile script from adding its own output to the answer, and `-STA` gives
  // the folder browser the single-threaded apartment it needs.
  const auto run = runProgram(
      host.Program, {"-NoProfile", "-ExecutionPolicy", "Bypass", "-STA", "-File", pathText(scriptPath)});
  if (!run || run->ExitStatus != 0) return {};
  return trim(run->Output);
}

}  // namespace

std::string windowsFolderDialog(const DialogHost& host, const std::string& description) {
  return runDialogScript(host, "vgc-folder.ps1", fillScript(folderScriptTemplate, {description}));
}

std::string windowsInputBox(const DialogHost& host, const std::string& title, const std::string& preset) {
  return runDialogScript(host, "vgc-name.ps1", fillScript(nameScriptTemplate, {title, preset}));
}

std::string typedPath(std::string_view answer) { return typedFolder(cleanAnswer(answer)); }

std::string pickFolderPrompt(Console& console, const DialogHost& host, const std::string& prompt) {
  std::string chosen = windowsFolderDialog(host, prompt);
  if (!chosen.empty()) return chosen;
  console.out << prompt << ": ";
  return typedPath(readAnswer(console));
}

std::string askREZAName(Console& console, const DialogHost& host) {
  std::string answer = windowsInputBox(host, "Finish the Vinegrid folder name", "REZA_");
  // A cancelled box leads to the console question, but a preset confirmed unchanged does not:
  // "REZA_" is not empty, and is turned down below.
  if (answer.empty()) {
    console.out << "Folder name [REZA_]: ";
    answer = readAnswer(console);
  }
  std::string name = cleanAnswer(answer);
  if (name.empty() || upper(name) == "REZA_") return {};
  // "Spring" becomes "REZA_Spring", while "reza_spring" and "REZASpring" pass unchanged, since
  // only the comparison is in upper case.
  if (!upper(name).starts_with("REZA")) name = "REZA_" + name;
  return safeName(name);
}

}  // namespace vg
