/*
 * Feeds argument lists to parseArgs and compares the RunOptions it returns with a table of
 * expected values. Each test walks one table: folders and plain option words first, then clip
 * lengths, then answer languages. A refused list gives a Result without a value, so each loop
 * settles that question before it reads an option or the error text.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

// Option words match in any letter case and after leading dashes and slashes, so "-/-artist" still
// means artist. When two modes are given the later one wins: "artist", "song" gives Song. What is
// not exactly an option word becomes a folder, in the order given, as "songsx" and "./song" do;
// "./" is thus the way to name a folder called like an option.
TEST(ParseArgs, SortsOptionWordsFromFolders) {
  const struct {
    std::vector<std::string> arguments;
    MusicMode mode;
    bool refresh, replace;
    std::vector<std::string> folders;
    // The default lets rows that do not ask for the review leave this column out.
    bool review = false;
  } cases[] = {
      {{"--Songs"}, MusicMode::Song, false, false, {}},
      {{"/TITLE"}, MusicMode::Song, false, false, {}},
      {{"-/-artist"}, MusicMode::Artist, false, false, {}},
      {{"REFRESH", "--replace-txt"}, MusicMode::Ask, true, true, {}},
      {{"replacetxt", "refresh", "refresh"}, MusicMode::Ask, true, true, {}},
      {{"artist", "song"}, MusicMode::Song, false, false, {}},
      {{"song", "ARTISTS"}, MusicMode::Artist, false, false, {}},
      {{"replace_txt", "songsx"}, MusicMode::Ask, false, false, {"replace_txt", "songsx"}},
      {{"-"}, MusicMode::Ask, false, false, {"-"}},
      {{"/data/quiz", "./song", "Quiz Night"},
       MusicMode::Ask,
       false,
       false,
       {"/data/quiz", "./song", "Quiz Night"}},
      {{"C:\\Quiz", "titles", "D:\\Songs"}, MusicMode::Song, false, false, {"C:\\Quiz", "D:\\Songs"}},
      {{}, MusicMode::Ask, false, false, {}},
      {{"REVIEW"}, MusicMode::Ask, false, false, {}, true},
      {{"--/review", "songs"}, MusicMode::Song, false, false, {}, true},
      {{"./review", "reviews", "review.html"},
       MusicMode::Ask,
       false,
       false,
       {"./review", "reviews", "review.html"}},
  };
  for (const auto& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const Result<RunOptions> parsed = parseArgs(c.arguments);
    // Fatal, because the line after it dereferences the result.
    ASSERT_TRUE(parsed.has_value()) << label;
    const RunOptions& options = *parsed;
    EXPECT_EQ(options.Mode, c.mode) << label;
    EXPECT_EQ(options.Refresh, c.refresh) << label;
    EXPECT_EQ(options.Replace, c.replace) << label;
    EXPECT_EQ(options.Folders, c.folders) << label;
    EXPECT_EQ(options.Review, c.review) << label;
    // No row here holds a clip word, and 0 stands for no clips.
    EXPECT_EQ(options.ClipSeconds, 0) << label;
  }
}

// A bare clip word means 20 seconds, and a given length must be from 5 to 120, both ends included.
// The last word counts, so "clip=120", "clip" gives 20 again. Digits are read as decimal even
// after a zero: "clip=045" is 45.
TEST(ParseArgs, ClipsAndTheirLengths) {
  const struct {
    std::vector<std::string> arguments;
    int seconds;  // -1: refused
    std::vector<std::string> folders = {};
  } cases[] = {
      {{"clip"}, 20},
      {{"--CLIPS", "Quiz"}, 20, {"Quiz"}},
      {{"/clip=30"}, 30},
      {{"clips=5"}, 5},
      {{"clip=120", "clip"}, 20},
      {{"clip=045"}, 45},
      {{"./clip", "clipper"}, 0, {"./clip", "clipper"}},
      {{"clip=4"}, -1},
      {{"clip=121"}, -1},
      {{"clip="}, -1},
      {{"clip=20s"}, -1},
      {{"clip=-20"}, -1},
      {{"clip=1e2"}, -1},
      {{"clip=20.5"}, -1},
  };
  for (const auto& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const Result<RunOptions> parsed = parseArgs(c.arguments);
    // Rows with 0 seconds must parse too: they hold no clip word, only folders that resemble one.
    ASSERT_EQ(parsed.has_value(), c.seconds >= 0) << label;
    if (!parsed) {
      // The message starts with the refused argument, so a refused row must have that argument
      // last.
      EXPECT_EQ(parsed.error().text(),
                c.arguments.back() + ": a clip is a whole number of seconds from 5 to 120, as in clip=30")
          << label;
      continue;
    }
    EXPECT_EQ(parsed->ClipSeconds, c.seconds) << label;
    EXPECT_EQ(parsed->Folders, c.folders) << label;
  }
}

// The code is lowered to small letters, and a later lang= replaces an earlier one. A hyphenated
// part may follow the two or three letters, as in zh-yue, but digits, underscores and a trailing
// hyphen are refused.
TEST(ParseArgs, AnswerLanguages) {
  const struct {
    std::vector<std::string> arguments;
    std::string language;  // empty: refused
    std::vector<std::string> folders = {};
  } cases[] = {
      {{"lang=nl"}, "nl"},
      {{"--LANG=DE", "Quiz"}, "de", {"Quiz"}},
      {{"/lang=zh-yue"}, "zh-yue"},
      {{"lang=nl", "lang=fur"}, "fur"},
      {{"./lang=nl", "language=nl"}, "", {"./lang=nl", "language=nl"}},
      {{"lang="}, ""},
      {{"lang=n"}, ""},
      {{"lang=dutch"}, ""},
      {{"lang=nl_BE"}, ""},
      {{"lang=nl-"}, ""},
      {{"lang=n1"}, ""},
      {{"lang=../x"}, ""},
      {{"lang=zh-yue-x1"}, ""},
  };
  for (const auto& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const Result<RunOptions> parsed = parseArgs(c.arguments);
    // An empty language is expected both for refused rows and for the row without a lang= word.
    // The folders tell them apart, so a new row that parses without a language must name a folder.
    const bool refused = c.language.empty() && c.folders.empty();
    ASSERT_EQ(parsed.has_value(), !refused) << label;
    if (!parsed) {
      EXPECT_EQ(parsed.error().text(),
                c.arguments.back() +
                    ": a language is a Wikipedia language code of two or three letters, "
                    "as in lang=nl, lang=de or lang=zh-yue")
          << label;
      continue;
    }
    EXPECT_EQ(parsed->Language, c.language) << label;
    EXPECT_EQ(parsed->Folders, c.folders) << label;
  }
}

}  // namespace
}  // namespace vg
