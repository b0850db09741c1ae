#include "options.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(ParseArgs, SortsOptionWordsFromFolders) {
  const struct {
    std::vector<std::string> arguments;
    MusicMode mode;
    bool refresh, replace;
    std::vector<std::string> folders;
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
    const RunOptions options = parseArgs(c.arguments);
    const std::string label = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options.Mode, c.mode) << label;
    EXPECT_EQ(options.Refresh, c.refresh) << label;
    EXPECT_EQ(options.Replace, c.replace) << label;
    EXPECT_EQ(options.Folders, c.folders) << label;
    EXPECT_EQ(options.Review, c.review) << label;
  }
}

}  // namespace
}  // namespace vg
