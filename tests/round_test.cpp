/*
 * Checks how the questions of a round get their file names, using two tables of cases. Each naming
 * case fills a temporary folder with files, calls roundFileNames on it, then compares the returned
 * names, the printed text, the renames recorded in the round and the files left in the folder. The
 * helpers above the tests build the questions and later names that go in and list the folder that
 * comes out. The second table needs no folder, as it gives roundNumberOf bare names and expects a
 * number or nothing.
 */
#include "round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// The questions of a run, one a letter: "ab" is clue "a" with answer "A",
// then clue "b" with answer "B", each a picture.
std::vector<RoundQuestion> questionsOf(const std::string& letters) {
  std::vector<RoundQuestion> questions;
  for (const char letter : letters) {
    // The shift from 'a' to 'A' needs lower-case letters: "c" becomes the question "c" with answer
    // "C", which the cases expect as QQW_c^^_C.jpg.
    questions.push_back(
        {std::string(1, letter), std::string(1, static_cast<char>(letter - 'a' + 'A')), ".jpg"});
  }
  return questions;
}

// The names without a number of `count` questions that later folders of
// the run bring.
std::vector<std::string> laterQuestions(int count) {
  std::vector<std::string> names;
  // The index makes every name distinct, so a count of 98 adds 98 questions to the round.
  for (int index = 1; index <= count; ++index)
    names.push_back("QQW_later " + std::to_string(index) + "^^_L.jpg");
  return names;
}

// The first list is taken by value, so the caller's own list stays as it was and the longer copy
// is returned.
std::vector<std::string> plus(std::vector<std::string> names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted to compare with a fixed list. The
  // order is by character, not by number: "007 ..." comes before "07 ...", as '0' is less than '7'
  // in the second place.
  std::sort(names.begin(), names.end());
  return names;
}

// The width follows the count of distinct questions held, new and still to come, with two digits
// as the least seen here. One held, one new and 98 later make 100, so three digits; when two of
// the later names repeat questions already counted, 1 + 1 + 97 makes 99 and two digits stay.
TEST(RoundFileNames, NumbersHeldStayNewOnesFillTheGapsAllInTheRoundsWidth) {
  const std::string renamedTo3 =
      "  A round of 100 questions: 1 numbered file(s) renamed to 3-digit numbers\n";
  const struct {
    const char* what;
    std::vector<std::string> there;  // the output folder's files; no folder when empty
    std::string questions;
    std::vector<std::string> later;
    bool numbered;
    std::vector<std::string> names;
    // Pairs of old and new name, only for files really renamed; one left alone because its wider
    // name is taken is not listed.
    std::vector<std::pair<std::string, std::string>> widened;
    std::string printed;
    std::vector<std::string> after;  // the folder's files once named
  } cases[] = {
      {"a first run, its folder not made yet",
       {},
       "abc",
       {},
       true,
       {"01 QQW_a^^_A.jpg", "02 QQW_b^^_B.jpg", "03 QQW_c^^_C.jpg"},
       {},
       "",
       {}},
      {"a question numbered there keeps its number",
       {"02 QQW_b^^_B.jpg"},
       "abc",
       {},
       true,
       {"01 QQW_a^^_A.jpg", "02 QQW_b^^_B.jpg", "03 QQW_c^^_C.jpg"},
       {},
       "",
       {"02 QQW_b^^_B.jpg"}},
      {"new questions take the numbers no other holds",
       {"01 QQW_y^^_Y.jpg", "03 QQW_z^^_Z.jpg"},
       "ab",
       {},
       true,
       {"02 QQW_a^^_A.jpg", "04 QQW_b^^_B.jpg"},
       {},
       "",
       {"01 QQW_y^^_Y.jpg", "03 QQW_z^^_Z.jpg"}},
      {"of two numbers for one question the lower holds",
       {"05 QQW_b^^_B.jpg", "03 QQW_b^^_B.jpg"},
       "ab",
       {},
       true,
       {"01 QQW_a^^_A.jpg", "03 QQW_b^^_B.jpg"},
       {},
       "",
       {"03 QQW_b^^_B.jpg", "05 QQW_b^^_B.jpg"}},
      // 7 held, 1 new and 98 to come: a round of 100.
      {"later folders carry the round past 99",
       {"07 QQW_g^^_G.jpg"},
       "a",
       laterQuestions(98),
       true,
       {"001 QQW_a^^_A.jpg"},
       {{"07 QQW_g^^_G.jpg", "007 QQW_g^^_G.jpg"}},
       renamedTo3,
       {"007 QQW_g^^_G.jpg"}},
      {"later questions already in the round are counted once",
       {"07 QQW_g^^_G.jpg"},
       "a",
       plus({"QQW_g^^_G.jpg", "QQW_a^^_A.jpg"}, laterQuestions(97)),
       true,
       {"01 QQW_a^^_A.jpg"},
       {},
       "",
       {"07 QQW_g^^_G.jpg"}},
      {"a file whose wider name is taken keeps its own",
       {"07 QQW_g^^_G.jpg", "007 QQW_g^^_G.jpg", "08 QQW_h^^_H.jpg"},
       "a",
       laterQuestions(97),
       true,
       {"001 QQW_a^^_A.jpg"},
       {{"08 QQW_h^^_H.jpg", "008 QQW_h^^_H.jpg"}},
       "  not renamed: 07 QQW_g^^_G.jpg (007 QQW_g^^_G.jpg is there)\n"
       "  A round of 100 questions: 1 numbered file(s) renamed to 3-digit numbers\n",
       {"007 QQW_g^^_G.jpg", "008 QQW_h^^_H.jpg", "07 QQW_g^^_G.jpg"}},
      {"a number written by hand in one digit takes the round's width",
       {"7 QQW_h^^_H.jpg"},
       "ah",
       {},
       true,
       {"01 QQW_a^^_A.jpg", "07 QQW_h^^_H.jpg"},
       {{"7 QQW_h^^_H.jpg", "07 QQW_h^^_H.jpg"}},
       "  A round of 2 questions: 1 numbered file(s) renamed to 2-digit numbers\n",
       {"07 QQW_h^^_H.jpg"}},
      {"unnumbered, the names are plain and nothing is renamed",
       {"07 QQW_g^^_G.jpg"},
       "ab",
       laterQuestions(98),
       false,
       {"QQW_a^^_A.jpg", "QQW_b^^_B.jpg"},
       {},
       "",
       {"07 QQW_g^^_G.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const fs::path out = folder / "REZA_Quiz";
    for (const std::string& name : c.there) test::writeFile(out / name);
    std::ostringstream printed;
    // One rename is put in beforehand, so the checks below can tell appending to the list from
    // replacing it.
    RoundSoFar round{.LaterNames = c.later, .Widened = {{"earlier.jpg", "earlier wider.jpg"}}};
    EXPECT_EQ(roundFileNames(printed, out.string(), questionsOf(c.questions), c.numbered, round), c.names);
    EXPECT_EQ(printed.str(), c.printed);
    // Those of earlier folders are kept, these follow them.
    ASSERT_FALSE(round.Widened.empty());
    EXPECT_EQ(round.Widened.front().From, "earlier.jpg");
    std::vector<std::pair<std::string, std::string>> widened;
    // Starts after the entry put in beforehand, leaving just the renames of this call.
    for (auto it = round.Widened.begin() + 1; it != round.Widened.end(); ++it)
      widened.emplace_back(it->From, it->To);
    EXPECT_EQ(widened, c.widened);
    // Without files to begin with the folder may not exist, and listing a missing one would throw.
    if (!c.there.empty()) {
      EXPECT_EQ(filesIn(out), c.after);
    }
  }
}

// The limit is on digits, not on value: "0000000007" is refused although it is only 7, while the
// nine digits of 123456789 pass. A second space, a tab or a lower-case "qqw" also gives no number.
TEST(RoundNumberOf, OnlyUpToNineDigitsAndOneSpaceBeforeTheQuestion) {
  const struct {
    std::string name;
    std::optional<std::int64_t> number;
  } cases[] = {
      {"07 QQW_x^^_y.jpg", 7},
      {"7 QQW_x^^_y.jpg", 7},
      {"100 QQW_x^^_y.mp3", 100},
      {"123456789 QQW_x^^_y.jpg", 123456789},
      {"0000000007 QQW_x^^_y.jpg", std::nullopt},  // ten digits
      {"7QQW_x^^_y.jpg", std::nullopt},
      {"07  QQW_x^^_y.jpg", std::nullopt},
      {"07\tQQW_x^^_y.jpg", std::nullopt},
      {"07 qqw_x^^_y.jpg", std::nullopt},
      {"07 notes.txt", std::nullopt},
      {"QQW_x^^_y.jpg", std::nullopt},
      {"-7 QQW_x^^_y.jpg", std::nullopt},
      {"07", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(roundNumberOf(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace vg
