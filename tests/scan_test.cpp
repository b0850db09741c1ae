#include "scan.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#endif

#include <filesystem>

#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

std::vector<std::string> answersOf(const std::vector<Item>& items) {
  std::vector<std::string> answers;
  for (const Item& item : items) answers.push_back(item.Answer);
  return answers;
}

TEST(Collect, KeepsOnlyQuestionFiles) {
  test::TempFolder folder;
  for (const char* name : {"QQW_Capital of France^^_Paris.txt", "readme.txt", "README.md", ".hidden.txt",
                           "Thumbs.db", ".DS_Store", "-00-readme.txt", "QQW_x^^_y.mp3", "QQW_NoSeparator.txt",
                           "notes.txt", "QQW_a^^_noext"}) {
    test::writeFile(folder / name);
  }
  const auto items = collect(folder.text());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Path, (folder / "QQW_Capital of France^^_Paris.txt").string());
  EXPECT_EQ(items[0].Clue, "Capital of France");
  EXPECT_EQ(items[0].Answer, "Paris");
  EXPECT_EQ(items[0].Context, Topic::CapitalCity);
}

TEST(Collect, AcceptsEveryQuestionExtensionInAnyCase) {
  test::TempFolder folder;
  for (const char* name : {"QQW_A^^_1.TXT", "QQW_A^^_2.JPEG", "QQW_A^^_3.jpg", "QQW_A^^_4.Png",
                           "QQW_A^^_5.webp", "QQW_A^^_6.gif", "QQW_A^^_7.txt.off"}) {
    test::writeFile(folder / name);
  }
  EXPECT_EQ(answersOf(collect(folder.text())), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(Collect, WalksDepthFirstInByteOrder) {
  test::TempFolder folder;
  for (const char* name :
       {"QQW_a^^_a1.txt", "b/QQW_x^^_b1.txt", "b/c/QQW_x^^_b2.txt", "c.d/QQW_x^^_cd.txt", "QQW_Z^^_z.txt",
        ".git/QQW_x^^_hidden.txt", "QQW_c^^_c.txt", "\u00C9t\u00E9/QQW_x^^_accent.txt"}) {
    test::writeFile(folder / name);
  }
  // Upper case sorts before lower case and multi-byte names after ASCII;
  // folders whose names begin with "." are entered too.
  EXPECT_EQ(answersOf(collect(folder.text())),
            (std::vector<std::string>{"hidden", "z", "a1", "c", "b1", "b2", "cd", "accent"}));
}

TEST(Collect, PathHoldsEveryFolderOnTheWay) {
  test::TempFolder folder;
  test::writeFile(folder / "Fresh Questions/deep/QQW_A fish^^_Pike.txt");
  const auto items = collect(folder.text());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Path, (folder / "Fresh Questions/deep/QQW_A fish^^_Pike.txt").string());
  EXPECT_EQ(items[0].Context, Topic::FreshwaterFish);
}

TEST(Collect, DoesNotFollowLinksIntoFolders) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need rights a Windows user seldom has";
#endif
  test::TempFolder folder;
  test::writeFile(folder / "sub/QQW_x^^_one.txt");
  fs::create_directory_symlink("..", folder / "sub/loop");
  fs::create_directory_symlink(folder / "sub", folder / "again");
  fs::create_symlink("missing", folder / "QQW_x^^_dangling.txt");
  // A link is an entry of its own: the dangling one is named as a question.
  EXPECT_EQ(answersOf(collect(folder.text())), (std::vector<std::string>{"dangling", "one"}));
}

#ifndef _WIN32
TEST(Collect, NamedPipesAreNoQuestions) {
  test::TempFolder folder;
  test::writeFile(folder / "QQW_x^^_Paris.txt");
  ASSERT_EQ(::mkfifo((folder / "QQW_x^^_Rome.txt").c_str(), 0600), 0);
  EXPECT_EQ(answersOf(collect(folder.text())), (std::vector<std::string>{"Paris"}));
}
#endif

TEST(Collect, OddNamesAreReadNotRefused) {
  test::TempFolder folder;
  const std::string longAnswer(255 - std::string("QQW_x^^_.txt").size(), 'a');
  test::writeFile(folder / ("QQW_x^^_" + longAnswer + ".txt"));
#ifdef _WIN32
  // Windows names are UTF-16: a name that is not UTF-8 cannot be made.
  EXPECT_EQ(answersOf(collect(folder.text())), (std::vector<std::string>{longAnswer}));
#else
  test::writeFile(folder / "QQW_x^^_Caf\xE9.txt");  // not UTF-8
  EXPECT_EQ(answersOf(collect(folder.text())), (std::vector<std::string>{"Caf\xE9", longAnswer}));
#endif
}

TEST(Collect, MissingOrUnreadableFoldersGiveWhatCanBeRead) {
  test::TempFolder folder;
  EXPECT_TRUE(collect((folder / "missing").string()).empty());
  test::writeFile(folder / "QQW_x^^_file.txt");
  EXPECT_TRUE(collect((folder / "QQW_x^^_file.txt").string()).empty());

#ifdef _WIN32
  GTEST_SKIP() << "Windows folders are locked through access lists, not permission bits";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root reads folders whatever their permissions";
#endif
  test::writeFile(folder / "locked/QQW_x^^_hidden.txt");
  fs::permissions(folder / "locked", fs::perms::none);
  EXPECT_EQ(answersOf(collect(folder.text())), (std::vector<std::string>{"file"}));
}

}  // namespace
}  // namespace vg
