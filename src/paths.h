// Path texts and the folder walk: the last element and extension of a
// path, the size test for files already written, the ordered walk that
// the question and song scans share, and writing a file so that no
// half-written one ever stands under its name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "error.h"

namespace vg {

// Calls `onFile` with the full path and the name of every file below
// `folder` (neither a folder nor a named pipe, socket or device), depth first, the entries of each folder in
// ascending byte order of their names and each subfolder's contents at the
// subfolder's place in that order. Symbolic links are reported as entries
// and never followed; entries and folders that cannot be read are passed
// over silently. A subfolder that is the folder `passedOver` (the same
// folder on disk, however its path is written) is passed over with all it
// holds: the run's output folder inside an input folder holds what earlier
// runs wrote, not new questions or songs.
void walkFolder(const std::string& folder,
                const std::function<void(const std::string& path, const std::string& name)>& onFile,
                const std::string& passedOver = {});

// The extension of a file name, from its last "." to its end; empty when
// the name holds no ".".
std::string_view extensionOf(std::string_view name);

// A file name as a Windows disk tells names apart, which it does not by
// case: lower-cased. Two names with one key are one file there.
std::string fileNameKey(std::string_view name);

// The last element of a path: what follows its last separator ("/", and
// on Windows "\" too).
std::string_view lastElement(std::string_view path);

// True when a regular file of more than `bytes` bytes stands at `path`.
bool isFileLargerThan(const std::string& path, std::uintmax_t bytes);

// Up to the first `limit` bytes of the file at `path`; empty when it
// cannot be read.
std::string readFileStart(const std::string& path, std::size_t limit);

// The whole file at `path`, when it holds at most `largest` bytes. Errors:
// the system's on opening it, "it is larger than N MB" (N being `largest`
// in MiB), or "it could not be read".
Result<std::string> readWholeFile(const std::string& path, std::uintmax_t largest);

// The temporary file a write to `path` goes through: `path`.part, or, when
// that name would pass the file systems' limit of 255 bytes while the name
// itself does not (a name of 251 to 255 bytes), a short hidden name in the
// same folder, ".vinegrid-" and 16 hex digits of the name's hash, then
// ".part".
std::string partPathOf(const std::string& path);

// Makes the file `path` by having `write` fill its temporary file
// (partPathOf, given to it) and renaming that to `path`, replacing what
// stands there. When either fails, the temporary file is removed and
// nothing is left under `path`: the error is the write's, or the rename's
// (which names both files).
Result<> writeThroughPart(const std::string& path,
                          const std::function<Result<>(const std::string& part)>& write);

// writeThroughPart with `bytes` as the file's content.
Result<> writeFileThroughPart(const std::string& path, std::string_view bytes);

// True when `a` and `b` name the same file on disk, however they are
// written; false when either is not there.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace vg
