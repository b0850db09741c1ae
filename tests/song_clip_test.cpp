#include "song_clip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "audio_support.h"
#include "choice.h"
#include "music.h"
#include "review.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of songs clipped with the word clip, then moved by the host's
// lines: the clip's line, what stays of a song that cannot be clipped, a
// clip already there, "1 at 0:30" and "1 later", each rewriting the file
// and the page.
TEST(SongClips, AFolderClippedThenMovedByTheHost) {
  test::TempFolder folder;
  const fs::path songs = folder / "songs";
  test::makeSong(songs / "Adele - Hello.flac", {.seconds = 150, .volume = "if(between(t,80,110),1,0.03)"});
  test::makeSong(songs / "Cage - Silence.wav", {.seconds = 30, .volume = "0"});
  test::writeFile(songs / "Nobody - Lyrics.mp3", test::songBytes(3000, 'l'));
  const std::string before = test::readFile(songs / "Adele - Hello.flac");
  const std::string out = (folder / "REZA_Quiz").string();
  const RunOptions options{.Mode = MusicMode::Song, .ClipSeconds = 20};
  std::mt19937_64 random;
  test::ScriptedConsole scripted("");
  std::vector<Entry> round = processMusicFolder(scripted.console, songs.string(), out, options, random);
  const std::string lines = scripted.out.str();
  EXPECT_NE(lines.find("clip error: " + (songs / "Cage - Silence.wav").string() +
                       ": it holds nothing but silence\n"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("clip error: " + (songs / "Nobody - Lyrics.mp3").string() + ": "), std::string::npos)
      << lines;
  const Tally tally = tallyOf(round);
  EXPECT_EQ(tally.Written, 1);
  EXPECT_EQ(tally.Failed, 2);
  EXPECT_EQ(filesIn(out), std::vector<std::string>{"QQW_Name the song^^_Hello.mp3"});
  EXPECT_EQ(test::readFile(songs / "Adele - Hello.flac"), before);
  const Entry& hello = round.front();
  ASSERT_TRUE(hello.Clip && hello.Clip->Window.Length > 0);
  EXPECT_GE(hello.Clip->Window.Start, 79.9);
  EXPECT_LE(hello.Clip->Window.end(), 110.1);
  EXPECT_NEAR(hello.Clip->SongSeconds, 150, 0.1);
  const std::string summary = clipSummary(hello.Clip->Window, hello.Clip->SongSeconds, hello.Clip->GainDB);
  EXPECT_TRUE(summary.starts_with("clip 1:") && summary.find("\u2013") != std::string::npos) << summary;
  EXPECT_NE(lines.find("[1/3] Hello\n           Hello \u2014 Adele\n           " + summary +
                       "  \u2192  QQW_Name the song^^_Hello.mp3\n"),
            std::string::npos)
      << lines;

  // A second run finds the clip there.
  test::ScriptedConsole again("");
  const std::vector<Entry> second = processMusicFolder(again.console, songs.string(), out, options, random);
  EXPECT_EQ(second.front().Result, Outcome::AlreadyThere);
  EXPECT_NE(again.out.str().find("Hello \u2014 Adele\n           already there\n"), std::string::npos);

  // The host moves it: the file and the page follow.
  test::LocalServices services;
  RunContext context = services.context();
  writeReview(scripted.console, out, "REZA_Quiz", round, tally);
  test::ScriptedConsole host("1 at 0:30\n1 later\n2 later\n\n");
  ChoiceSession session{host.console, context, out, "REZA_Quiz", round, tally};
  EXPECT_TRUE(choosePictures(session));
  const std::string said = host.out.str();
  EXPECT_NE(said.find("           clip 0:30\u20130:50 of 2:30, levelled +"), std::string::npos) << said;
  EXPECT_TRUE(round.front().Clip->Window.end() <= 30 || round.front().Clip->Window.Start >= 50) << said;
  EXPECT_NE(said.find("Question 2's clip has no part to follow"), std::string::npos) << said;
  const std::string page = test::readFile(out + " review.html");
  EXPECT_NE(page.find(clipSummary(round.front().Clip->Window, 150, round.front().Clip->GainDB)),
            std::string::npos);
  const test::AudioMeasure measure = test::measureAudio(fs::path(out) / "QQW_Name the song^^_Hello.mp3");
  EXPECT_NEAR(measure.seconds, 20, 0.1);
  EXPECT_NEAR(measure.loudness, -16, 1);
  EXPECT_EQ(filesIn(out), std::vector<std::string>{"QQW_Name the song^^_Hello.mp3"});
}

// Clips made ahead on other threads: each song's clip comes back for that
// song, in any order of making, and none is made for a song whose clip is
// not asked for.
TEST(ClipsAhead, EachSongItsOwnClipAndNoneNotAskedFor) {
  std::mutex mutex;
  std::set<std::string> made;
  const ClipsAhead::Maker maker = [&](const std::string& song, const ClipRequest& request) -> Result<Clip> {
    {
      std::lock_guard lock(mutex);
      made.insert(song);
    }
    // Later songs finish first.
    std::this_thread::sleep_for(std::chrono::milliseconds(song == "a" ? 30 : 1));
    return Clip{.MP3 = song, .Window = {}, .SongSeconds = request.Seconds};
  };
  const std::vector<std::string> songs{"a", "b", "c", "d", "e", "f"};
  {
    ClipsAhead clips(songs, {true, false, true, false, true, true}, 20, maker);
    for (const std::size_t index : {0u, 2u, 4u, 5u}) {
      const Result<Clip> clip = clips.take(index);
      ASSERT_TRUE(clip);
      EXPECT_EQ(clip->MP3, songs[index]);
      EXPECT_EQ(clip->SongSeconds, 20);
    }
  }
  EXPECT_EQ(made, (std::set<std::string>{"a", "c", "e", "f"}));
}

}  // namespace
}  // namespace vg
