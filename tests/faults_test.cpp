// Faults a quiz host's machine can throw at a run: a disk that fills up
// while a picture or a song is written, and a run killed part way. Nothing
// may be left under a final name that is not whole.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "decode.h"
#include "music.h"
#include "platform.h"
#include "question.h"
#include "run.h"
#include "save.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

#ifndef _WIN32
extern char** environ;
#endif

namespace vg {
namespace {

// A file system of 256 KiB mounted for the test, or a reason why not.
class SmallDisk {
 public:
  SmallDisk() {
    fs::create_directories(folder_.path() / "disk");
#ifdef _WIN32
    reason_ = "Windows mounts no small file system for a test";
#else
    if (::mount("tmpfs", path().c_str(), "tmpfs", 0, "size=256k") != 0) {
      reason_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
    }
#endif
  }
  ~SmallDisk() {
#ifndef _WIN32
    if (reason_.empty()) ::umount(path().c_str());
#endif
  }
  fs::path path() const { return folder_.path() / "disk"; }
  const std::string& unavailable() const { return reason_; }

 private:
  test::TempFolder folder_;
  std::string reason_;
};

Picture noise(int width, int height) {
  Picture picture(width, height);
  std::mt19937 random(5);
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
    picture.Pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
  }
  return picture;
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(Faults, FullDiskLeavesNoPartialPictureOrSong) {
  SmallDisk disk;
  if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();

  const std::string picture = (disk.path() / "QQW_a^^_b.jpg").string();
  const auto saved = saveJPEG(noise(1280, 960), picture);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().text().find("No space left on device"), std::string::npos) << saved.error().text();
  EXPECT_TRUE(filesIn(disk.path()).empty());

  test::TempFolder songs;
  test::writeFile(songs / "song.mp3", test::songBytes(1 << 20, 's'));
  const auto copied = copyFile((songs / "song.mp3").string(), (disk.path() / "QQW_a^^_b.mp3").string());
  ASSERT_FALSE(copied);
  EXPECT_NE(copied.error().text().find("No space left on device"), std::string::npos)
      << copied.error().text();
  EXPECT_TRUE(filesIn(disk.path()).empty());

  // A question whose picture does not fit keeps its source text file.
  test::TempFolder questions;
  test::writeFile(questions / "QQW_x^^_Paris.txt");
  test::writeFile(disk.path() / "filler", std::string(250 * 1024, 'f'));
  test::LocalServices nothingFound;
  std::ostringstream out;
  const Item item{(questions / "QQW_x^^_Paris.txt").string(), "x", "Paris", Topic::Generic};
  RunContext context = nothingFound.context();
  EXPECT_EQ(process(out, context, item, RunOptions{}, disk.path().string(), "QQW_x^^_Paris.jpg").Result,
            Outcome::Failed);
  EXPECT_NE(out.str().find("           save error: "), std::string::npos) << out.str();
  EXPECT_TRUE(fs::exists(questions / "QQW_x^^_Paris.txt"));
  EXPECT_EQ(filesIn(disk.path()), std::vector<std::string>{"filler"});
}

// Runs `program` with one argument and `input` as its standard input, its
// output thrown away, and kills it after `killAfter` (when not zero) or
// waits for its end.
void runKilledAfter(const std::string& program, const std::string& argument, const fs::path& input,
                    std::chrono::milliseconds killAfter) {
#ifdef _WIN32
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = out;
  std::wstring commandLine = L"\"" + toPath(program).native() + L"\" \"" + toPath(argument).native() + L"\"";
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &child));
  if (killAfter.count() > 0) {
    std::this_thread::sleep_for(killAfter);
    TerminateProcess(child.hProcess, 1);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  for (HANDLE handle : {child.hProcess, child.hThread, in, out}) CloseHandle(handle);
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (killAfter.count() > 0) {
    std::this_thread::sleep_for(killAfter);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
#endif
}

TEST(Faults, KilledRunsLeaveOnlyWholePicturesAndTheNextRunCompletes) {
  test::TempFolder folder;
  for (int i = 0; i < 40; ++i)
    test::writeFile(folder / "in" /
                    ("QQW_Q" + std::to_string(i) + "^^_Answer " + std::to_string(i) + ".png"));
  const std::string answers = folder.text() + "\nKilled\nn\n\n";
  test::writeFile(folder / "answers", answers);

  const auto runOffline = [&](std::chrono::milliseconds killAfter) {
    runKilledAfter(VINEGRID_OFFLINE_PROGRAM, (folder / "in").string(), folder / "answers", killAfter);
  };

  const fs::path output = folder / "REZA_Killed";
  for (const int ms : {40, 90, 150, 230}) {
    runOffline(std::chrono::milliseconds(ms));
    if (!fs::exists(output)) continue;  // killed before it made the folder
    for (const auto& entry : fs::directory_iterator(output)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".part")) continue;  // never under a final name
      EXPECT_TRUE(decodeAndFit(test::readFile(entry.path()))) << name << " after " << ms << " ms";
    }
  }
  runOffline(std::chrono::milliseconds(0));
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(output)) {
    if (entry.path().extension() == ".jpg") {
      ++pictures;
      EXPECT_TRUE(decodeAndFit(test::readFile(entry.path()))) << entry.path();
    }
  }
  EXPECT_EQ(pictures, 40);
}

// The files, sockets and other handles the process holds open.
std::size_t openDescriptors() {
#ifdef _WIN32
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
#else
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
#endif
}

TEST(Faults, NoDescriptorIsLeftOpenAcrossManyQuestions) {
  test::TempFolder folder;
  // A descriptor left open by each question shows as well in 100 as in
  // 1,000, in a tenth of the time.
  for (int i = 0; i < 100; ++i) {
    test::writeFile(folder / "in" /
                    ("QQW_Q" + std::to_string(i) + "^^_Answer " + std::to_string(i) + ".txt"));
  }
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(5000, 'a'));
  // Services with nothing to give, and no request leaves the machine: every
  // question gets its label card.
  const std::string nowhere = "offline:";
  const ServiceAddresses offline{nowhere, nowhere, nowhere, nowhere, nowhere, nowhere};
  // One question first, so that lasting descriptors (the web client's own)
  // are open before counting.
  test::writeFile(folder / "one/QQW_a^^_b.png");
  test::runProgram({(folder / "one").string()}, folder.text() + "\nWarm\nn\n", WebClientSettings{}, offline);

  const std::size_t before = openDescriptors();
  const test::ProgramRun run =
      test::runProgram({(folder / "in").string(), (folder / "songs").string(), "refresh"},
                       folder.text() + "\nMany\nn\n", WebClientSettings{}, offline);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_NE(run.Transcript.find("  label cards     100 "), std::string::npos);
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace vg
