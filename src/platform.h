// The few services that differ between Windows and POSIX systems: console
// set-up and title, command-line arguments as UTF-8, running a program with
// its output captured, the temporary folder, and the conversion between the
// program's UTF-8 path texts and file-system paths. platform_posix.cpp and
// platform_win.cpp implement it; CMake picks one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace vg {

// Makes the console show and read UTF-8 text where that needs setting up.
void prepareConsole();

// Flushes the standard output and gives the console back as it was before
// prepareConsole (its code pages on Windows).
void restoreConsole();

// The process's arguments after the program name, as UTF-8 texts.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Sets the console window's title where there is one; failures are ignored.
void setConsoleTitle(const std::string& title);

struct ProgramRun {
  int ExitStatus = -1;  // the exit status, when it ended normally
  std::string Output;   // everything it wrote to standard output
};

// Runs `program` (looked up on the search path unless it holds a folder
// part) with `arguments`, standard input empty, standard output captured,
// error output discarded, and waits for it to end. On Windows the output
// is given as UTF-8: text that is not valid UTF-8 is read in the console's
// OEM code page. The error says why it could not be started.
Result<ProgramRun> runProgram(const std::string& program, const std::vector<std::string>& arguments);

// True when standard input is a terminal or console window that a person
// types into, not a pipe or a file.
bool inputIsInteractive();

// Asks the desktop to open the file `path` with its default program (the
// browser for a page): the shell's default on Windows, xdg-open elsewhere.
// Does not wait for it; false when it could not be asked.
bool openWithDefaultProgram(const std::string& path);

struct FolderEntry {
  std::string Name;        // UTF-8
  bool IsFolder = false;   // a real folder; false for links, whatever they point to
  bool IsSpecial = false;  // a named pipe, socket or device: no file to read
};

// The entries of `folder` (without "." and ".."), in the order the system
// lists them; nothing when the folder cannot be listed. Entries that cannot
// be examined are left out.
std::optional<std::vector<FolderEntry>> listFolder(const std::string& folder);

// The program that shows the dialog scripts: on Windows the system's own
// PowerShell by its full path (never one found in the program's or the
// current folder), empty where it is missing or there is none.
std::string powershellProgram();

// Whether a folder entry that Windows lists with these attributes and
// reparse tag is a link that walks do not follow: only name surrogates
// (symbolic links, junctions, mount points) are. Other reparse points, such
// as the folders and placeholder files of a cloud-synced folder or a
// deduplicated file, are ordinary folders and files. Written out here so
// that it can be tested on every system.
constexpr bool isWindowsLink(std::uint32_t attributes, std::uint32_t reparseTag) {
  constexpr std::uint32_t reparsePoint = 0x400;        // FILE_ATTRIBUTE_REPARSE_POINT
  constexpr std::uint32_t nameSurrogate = 0x20000000;  // what IsReparseTagNameSurrogate tests
  return (attributes & reparsePoint) != 0 && (reparseTag & nameSurrogate) != 0;
}

// Creates `folder` and its missing parents, each new one with the
// permission bits 0755 exactly where the platform has them, whatever the
// umask; folders already there are left as they are. The error of the first
// folder that could not be made, or "not a directory" when something other
// than a folder stands at `folder`.
Result<> createFolders(const std::string& folder);

// The characters that separate the elements of a path: "/" on POSIX
// systems, where a "\\" is part of a name, and both on Windows.
#ifdef _WIN32
inline constexpr std::string_view pathSeparators = "\\/";
#else
inline constexpr std::string_view pathSeparators = "/";
#endif

// How a line of a text file for people ends: CRLF on Windows, where
// Notepad and friends expect it, and LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view textLineEnd = "\r\n";
#else
inline constexpr std::string_view textLineEnd = "\n";
#endif

// Writes `bytes` into the file `path` (created with mode 0666 where the
// platform has modes, or truncated when it is there). The error names the
// step that failed: "open", "write" or "close".
Result<> writeFile(const std::string& path, std::string_view bytes);

// Writes `bytes` into a new file `path` that only the user can read (mode
// 0600 where the platform has modes; on Windows the user's temporary
// folder is the user's own); fails when something stands there already.
Result<> writePrivateFile(const std::string& path, std::string_view bytes);

// `count` bytes from the system's cryptographic random source.
Result<std::string> secureRandomBytes(std::size_t count);

// Copies every byte of the file `source` into a new file `destination`
// (created, or truncated when it is there). On any failure the destination
// is removed and the error says which step failed on which file.
Result<> copyFileBytes(const std::string& source, const std::string& destination);

// Renames the file `from` to `to`, replacing a file that stands there.
Result<> renameFile(const std::string& from, const std::string& to);

// The signed-in user's proxy settings as the system holds them.
struct ProxySettings {
  bool AutoDetect = false;    // automatic configuration found on the network
  std::string ScriptAddress;  // the address of a configuration script (PAC), or empty
  std::string Manual;         // the manual proxy setting ("host:port", "https=host:port;…"), or empty
  std::string Bypass;         // the manual setting's bypass list, or empty
};

// The settings, or nothing where the platform has none and libcurl's own
// defaults apply (POSIX).
std::optional<ProxySettings> systemProxySettings();

// The proxies that automatic configuration (the script at `scriptAddress`,
// auto-detection when `detect`) gives for `url`, as the system writes them
// ("host:port", or a list), empty for a direct connection; nothing when it
// cannot be had (then the manual setting applies) and where the platform
// has none.
std::optional<std::string> automaticProxiesFor(const std::string& url, const std::string& scriptAddress,
                                               bool detect);

// A folder as the user typed or dropped it at the console, double quotes
// already removed. On POSIX a terminal wraps a dropped path in single
// quotes (a quote inside written '\''), and people type ~/ by habit: one
// pair of surrounding single quotes is removed and a leading "~/" (or a
// lone "~") becomes the home folder. On Windows the text stays as it is.
std::string typedFolder(std::string text);

// The language setting of the signed-in user as the system writes it: on
// Windows the display language's locale name ("nl-NL"), elsewhere the
// first of LC_ALL, LC_MESSAGES and LANG that is set ("nl_BE.UTF-8");
// empty when there is none.
std::string systemLocaleName();

// The system's folder for temporary files, as a UTF-8 path text.
std::string temporaryFolder();

// A file-system path for a UTF-8 path text, and back. On POSIX systems both
// are the bytes as they are, valid UTF-8 or not.
std::filesystem::path toPath(std::string_view text);
std::string pathText(const std::filesystem::path& path);

}  // namespace vg
