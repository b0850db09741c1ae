#include "options.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(ParseArgs, SortsOptionWordsFromFolders) {
  const struct {
    std::vector<std::string> arguments;
    std::string mode;
    bool refresh, replace;
    std::vector<std::string> folders;
    bool review = false;
  } cases[] = {
      {{"--Songs"}, "song", false, false, {}},
      {{"/TITLE"}, "song", false, false, {}},
      {{"-/-artist"}, "artist", false, false, {}},
      {{"REFRESH", "--replace-txt"}, "", true, true, {}},
      {{"replacetxt", "refresh", "refresh"}, "", true, true, {}},
      {{"artist", "song"}, "song", false, false, {}},
      {{"song", "ARTISTS"}, "artist", false, false, {}},
      {{"replace_txt", "songsx"}, "", false, false, {"replace_txt", "songsx"}},
      {{"-"}, "", false, false, {"-"}},
      {{"/data/quiz", "./song", "Quiz Night"}, "", false, false, {"/data/quiz", "./song", "Quiz Night"}},
      {{"C:\\Quiz", "titles", "D:\\Songs"}, "song", false, false, {"C:\\Quiz", "D:\\Songs"}},
      {{}, "", false, false, {}},
      {{"REVIEW"}, "", false, false, {}, true},
      {{"--/review", "songs"}, "song", false, false, {}, true},
      {{"./review", "reviews", "review.html"}, "", false, false, {"./review", "reviews", "review.html"}},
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
