// POSIX implementation of the platform services.
#include "platform.h"

#include <iostream>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

// Answers the platform calls with plain POSIX system calls and keeps no state between them. Where
// a call can fail, its error number is turned into an Error that names the step and the path, and
// calls that a signal can interrupt are repeated on EINTR. Programs are started with posix_spawnp,
// their standard streams redirected first. Both public file writers share one write loop that
// differs only by open flags and mode, while copying has its own loop over two open descriptors.
// Services without a POSIX counterpart here, such as proxy settings and PowerShell, return an
// empty answer.
extern char** environ;

namespace vg {

void prepareConsole() {}

void restoreConsole() { std::cout.flush(); }

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  // Starts at 1 because argv[0] is the program name.
  for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
  return arguments;
}

// Terminals have no title to set through the run's own output without
// changing the transcript, so nothing is done here.
void setConsoleTitle(const std::string&) {}

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  // A negative number means that nothing is held, so the result of a failed open can be stored
  // here as it is. Keep one owner per descriptor: a copy would close the same number a second
  // time.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

namespace {

// The Error of a failed POSIX call, from its errno.
Error systemError(const char* operation, const std::string& path, int code, std::string target = {}) {
  // The caller passes the error number in, because posix_spawnp returns its error instead of
  // reporting it through errno, and a later close may overwrite errno.
  return Error::fromSystem(operation, path, {code, std::generic_category()}, std::move(target));
}

}  // namespace

Result<ProgramRun> runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramRun run;
  int pipeEnds[2];
  // Close-on-exec keeps both pipe ends out of the started program. Only the duplicate made on its
  // standard output survives, since dup2 does not carry the flag over.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::unexpected(systemError("start", program, errno));
  Descriptor readEnd{pipeEnds[0]};
  Descriptor writeEnd{pipeEnds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The argument array must end with a null pointer. Its entries point into the caller's strings,
  // which outlive the spawn call.
  argv.push_back(nullptr);

  pid_t child = 0;
  const int spawnError = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) return std::unexpected(systemError("start", program, spawnError));

  ::close(writeEnd.fd);
  // The parent's write end has to be closed before reading, or read would never report the end of
  // the output. The -1 keeps the destructor from closing the number again, when it might belong to
  // another file.
  writeEnd.fd = -1;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
    if (got > 0) {
      run.Output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  // Waiting comes only after the output has been read to its end: a child that fills the pipe
  // blocks until someone reads, so waiting first could hang both.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status, so ExitStatus stays -1.
  if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
  return run;
}

bool inputIsInteractive() { return ::isatty(STDIN_FILENO) == 1; }

bool openWithDefaultProgram(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const char* program = "xdg-open";
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  // Not waited for: a browser it starts may keep it until it closes. It is
  // reaped when the program ends.
  const int spawnError = ::posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // True says only that xdg-open was started, not that it managed to open the file.
  return spawnError == 0;
}

std::optional<std::vector<FolderEntry>> listFolder(const std::string& folder) {
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A symbolic link is listed as DT_LNK, so both flags stay false for it.
    bool isFolder = entry->d_type == DT_DIR;
    bool isSpecial = entry->d_type == DT_FIFO || entry->d_type == DT_SOCK || entry->d_type == DT_CHR ||
                     entry->d_type == DT_BLK;
    if (entry->d_type == DT_UNKNOWN) {  // some file systems do not say: ask
      struct stat status {};
      // The link itself is examined, not its target, which gives the same answer as d_type would.
      // An entry that has vanished since it was listed is left out.
      if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      isFolder = S_ISDIR(status.st_mode);
      isSpecial = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode) ||
                  S_ISBLK(status.st_mode);
    }
    // The name is copied, since the next readdir may overwrite the entry.
    entries.push_back({std::string(name), isFolder, isSpecial});
  }
  ::closedir(directory);
  return entries;
}

namespace {

// Copies with the kernel's copy_file_range where it can, otherwise with
// read and write; 0 or the errno of the failure.
int copyDescriptor(int from, int to) {
  bool kernelCopy = true;
  char buffer[1 << 16];
  for (;;) {
    if (kernelCopy) {
      // Null offsets make the kernel use and advance the files' own positions. One call copies at
      // most 1 GiB, so a 2.5 GiB file takes at least three calls, and a last one that returns 0
      // ends the loop.
      const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
      if (copied > 0) continue;
      if (copied == 0) return 0;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
      // Both positions stand just after what was already copied, so the read and write below carry
      // on from there without a gap or a repeat.
      kernelCopy = false;  // not between these files: copy through memory
    }
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take less than it was given: if 40000 of 65536 bytes go out, the next round
    // writes the remaining 25536 from buffer + 40000.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(to, buffer + written, static_cast<std::size_t>(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      written += put;
    }
  }
}

}  // namespace

namespace {

Result<> writeAll(const std::string& path, std::string_view bytes, int flags, mode_t mode) {
  const int to = ::open(path.c_str(), flags, mode);
  if (to < 0) return std::unexpected(systemError("open", path, errno));
  int writeError = 0;
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t put = ::write(to, bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      writeError = errno;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  // The file is closed even after a failed write. The close has its own error because some file
  // systems report a failed write only then; an earlier write error takes precedence.
  const int closeError = ::close(to) == 0 ? 0 : errno;
  if (writeError != 0) return std::unexpected(systemError("write", path, writeError));
  if (closeError != 0) return std::unexpected(systemError("close", path, closeError));
  return {};
}

}  // namespace

Result<> writeFile(const std::string& path, std::string_view bytes) {
  return writeAll(path, bytes, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

Result<> writePrivateFile(const std::string& path, std::string_view bytes) {
  // O_EXCL together with O_CREAT makes the open fail when anything stands at the path, a symbolic
  // link included, so existing content is never overwritten.
  return writeAll(path, bytes, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

Result<std::string> secureRandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // getrandom may give fewer bytes than asked for, so the loop goes on until all are filled.
  for (std::size_t got = 0; got < count;) {
    const ssize_t read = ::getrandom(bytes.data() + got, count - got, 0);
    if (read < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(systemError("getrandom", {}, errno));
    }
    got += static_cast<std::size_t>(read);
  }
  return bytes;
}

Result<> copyFileBytes(const std::string& source, const std::string& destination) {
  // Opened without waiting, so that a named pipe put in a song's place
  // cannot hold the run up; only a regular file is copied.
  Descriptor from{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (from.fd < 0) return std::unexpected(systemError("open", source, errno));
  struct stat status {};
  if (::fstat(from.fd, &status) != 0) return std::unexpected(systemError("open", source, errno));
  // The check is made on the open descriptor, so it concerns the very file that is copied. It also
  // comes before the destination is opened, so a rejected source leaves an existing destination
  // untouched.
  if (!S_ISREG(status.st_mode)) return std::unexpected(systemError("open", source, EINVAL));
  int to = ::open(destination.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (to < 0) return std::unexpected(systemError("create", destination, errno));
  const int copyError = copyDescriptor(from.fd, to);
  const int closeError = ::close(to) == 0 ? 0 : errno;
  // When both steps fail, the copy error is the one reported.
  if (copyError != 0 || closeError != 0) {
    ::unlink(destination.c_str());
    return std::unexpected(systemError(copyError != 0 ? "copy to" : "close", destination,
                                       copyError != 0 ? copyError : closeError));
  }
  return {};
}

Result<> renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return std::unexpected(systemError("rename", from, errno, to));
}

Result<> createFolders(const std::string& folder) {
  // The folders that are missing, innermost first.
  std::vector<std::filesystem::path> missing;
  // Walks up to the nearest path that exists. For "a/b/c" with only "a" there, missing becomes
  // "a/b/c", "a/b". A relative path ends at its empty parent, and the root, being its own parent,
  // at the break below.
  for (std::filesystem::path path(folder); !path.empty(); path = path.parent_path()) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      // Only the requested path itself is tested here. A file standing higher up makes stat fail
      // with ENOTDIR, which the errno check below returns.
      if (missing.empty() && !S_ISDIR(status.st_mode))
        return std::unexpected(systemError("create", folder, ENOTDIR));
      break;
    }
    if (errno != ENOENT) return std::unexpected(systemError("create", folder, errno));
    missing.push_back(path);
    if (path == path.parent_path()) break;
  }
  // Runs in reverse so that each parent is made before its child.
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    if (::mkdir(path->c_str(), 0755) != 0) {
      if (errno == EEXIST) continue;  // made meanwhile, or the same folder with a "/" after it
      return std::unexpected(systemError("create", path->string(), errno));
    }
    ::chmod(path->c_str(), 0755);  // the umask may have taken bits away
  }
  return {};
}

std::string powershellProgram() { return {}; }

std::optional<ProxySettings> systemProxySettings() { return std::nullopt; }

std::optional<std::string> automaticProxiesFor(const std::string&, const std::string&, bool) {
  return std::nullopt;
}

std::string typedFolder(std::string text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string unquoted;
    const std::string_view inner = std::string_view(text).substr(1, text.size() - 2);
    for (std::size_t at = 0; at < inner.size(); ++at) {
      unquoted.push_back(inner[at]);
      // Inside single quotes a shell writes a quote as '\''. The first quote has just been kept,
      // and the other three characters are skipped: it'\''s becomes it's.
      if (inner.substr(at, 4) == "'\\''") at += 3;
    }
    text = std::move(unquoted);
  }
  if (text == "~" || text.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    // Without a usable HOME, the user database gives the home folder; if that has none either, the
    // text keeps its "~".
    if (home == nullptr || *home == '\0') {
      const passwd* user = getpwuid(getuid());
      home = user != nullptr ? user->pw_dir : nullptr;
    }
    // Only the "~" is dropped: with home "/home/me", "~/Music" becomes "/home/me/Music".
    if (home != nullptr && *home != '\0') text = home + text.substr(1);
  }
  return text;
}

std::string systemLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set, so the next one is tried.
    if (value && *value) return value;
  }
  return {};
}

std::string temporaryFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  // temp_directory_path reports an error when the folder it finds is not an existing directory;
  // "/tmp" is used then.
  return error ? std::string("/tmp") : folder.string();
}

std::filesystem::path toPath(std::string_view text) { return std::filesystem::path(text); }

std::string pathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace vg
