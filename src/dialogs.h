// The three questions a run may need to ask: an input folder, the output
// location and the output folder's name. On Windows they are shown as a
// folder browser or an input box through a small PowerShell script written
// to the temporary folder; when that shows nothing, the console asks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace vg {

// What shows the Windows dialogs: the PowerShell program (empty where there
// is none, so the console asks at once) and the folder the scripts are
// written to.
struct DialogHost {
  std::string Program;
  std::string ScriptFolder;
};

// The dialog host of this platform: the system's PowerShell and the
// temporary folder on Windows, no program elsewhere.
DialogHost defaultDialogHost();

// The folder-browser script; "%s" stands for the dialog's description.
extern const std::string_view folderScriptTemplate;
// The input-box script; the two "%s" stand for the window title and the
// preset text.
extern const std::string_view nameScriptTemplate;

// `scriptTemplate` with each "%s" replaced, in order, by the next value, in
// which every "'" is doubled so it stays inside PowerShell's single quotes.
std::string fillScript(std::string_view scriptTemplate, const std::vector<std::string>& values);

// The folder chosen in a folder browser with `description`, or empty text.
std::string windowsFolderDialog(const DialogHost& host, const std::string& description);

// The text entered in an input box, or empty text.
std::string windowsInputBox(const DialogHost& host, const std::string& title, const std::string& preset);

// A path as it is typed or dropped at the console: trimmed, the double
// quotes around it removed (a path dropped on a Windows console comes in
// them), and a POSIX terminal's shell quoting undone (see typedFolder).
std::string typedPath(std::string_view answer);

// A folder path from the folder browser, else from the console after
// "`prompt`: ", without surrounding white space and double quotes; empty
// when the user gave none.
std::string pickFolderPrompt(Console& console, const DialogHost& host, const std::string& prompt);

// The output folder's name, made safe and beginning with "REZA" (a name
// that does not begin with it in upper case gets "REZA_" in front), or
// empty text when no usable name was given.
std::string askREZAName(Console& console, const DialogHost& host);

}  // namespace vg
