#include "qqw.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(ParseQQW, ReadsClueAndAnswer) {
  const struct {
    std::string path, clue, answer;
  } cases[] = {
      {"QQW_Capital of France^^_Paris.txt", "Capital of France", "Paris"},
      {"07 QQW_What is it^^_Eiffel Tower.jpg", "What is it", "Eiffel Tower"},
      {"qqw_x_y.png", "x", "y"},
      {"QQW_^^_Paris.txt", "", "Paris"},
      {"QQW_Who is it^^^^_Homer.txt", "Who is it?", "Homer"},
      {"QQW_a^^b^^_c.txt", "a?b", "c"},
      {"QQW_a^^_b.jpg.txt", "a", "b.jpg"},          // only one extension is cut
      {"QQW_City^^_New_York.txt", "City", "York"},  // the answer keeps what follows its last "_"
      {"QQW_x^^_Abc_.txt", "x", "Abc_"},
      {"QQW_ spaced ^^_  Rome  .txt", "spaced", "Rome"},
      {"QQW_a^^_b", "a", "b"},  // no extension
      {"123\t QQW_a^^_b.txt", "a", "b"},
      {"/quiz/QQW_dir^^_x/QQW_Capital^^_Oslo.txt", "Capital", "Oslo"},
      {"QQW_Fish^^_Caf\xE9.txt", "Fish", "Caf\xE9"},  // not UTF-8: bytes kept
#ifdef _WIN32
      {"C:\\Quiz\\qQw_Capital^^_Bern.TXT", "Capital", "Bern"},
#else
      // On POSIX systems only "/" separates; a "\\" is part of a name.
      {"/quiz/QQW_Radio\\Gaga^^_Queen.txt", "Radio\\Gaga", "Queen"},
#endif
  };
  for (const auto& c : cases) {
    const auto name = parseQQW(c.path);
    ASSERT_TRUE(name) << c.path;
    EXPECT_EQ(name->Clue, c.clue) << c.path;
    EXPECT_EQ(name->Answer, c.answer) << c.path;
  }
}

TEST(ParseQQW, RefusesNamesThatAreNotQuestions) {
  const std::string refused[] = {
      "QQW_clue^^_ .txt",  // answer only white space
      "QQW_NoSeparator.txt",
      "Notes QQW_a^^_b.txt",  // only digits and white space may stand before the prefix
      "12QQW_a^^_b.txt",
      "12\vQQW_a^^_b.txt",  // a vertical tab is not one of the separating spaces
      "QQW_.txt",
      "QQW_a^^_b\n.txt",  // a line feed cannot be part of the name
      "QQW_a^^_",
      "readme.txt",
      "QQW_a^^_b.txt/",  // the last element is empty
      "",
  };
  for (const auto& path : refused) EXPECT_FALSE(parseQQW(path)) << path;
}

TEST(SafeName, ReplacesWhatWindowsForbids) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"AC/DC", "AC-DC"},
      {"Star Wars: A New Hope", "Star Wars - A New Hope"},
      {"What?", "What"},
      {"   ", "Unknown"},
      {"<>", "Unknown"},
      {"", "Unknown"},
      {"a^^^b", "a^b"},
      {"a::b", "a - -b"},
      {"x\\y|z*\"q\"", "x-y-zq"},
      {" Film: ", "Film -"},
      {"Cura\u00E7ao_1.5", "Cura\u00E7ao_1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeName(c.input), c.expected) << c.input;
}

TEST(QuestionFileName, NumbersWithWidthByTotal) {
  const struct {
    bool numbered;
    long long position, total;
    std::string expected;
  } cases[] = {
      {false, 7, 12, "QQW_Who is it^^_Homer.jpg"},          {true, 7, 12, "07 QQW_Who is it^^_Homer.jpg"},
      {true, 7, 99, "07 QQW_Who is it^^_Homer.jpg"},        {true, 7, 100, "007 QQW_Who is it^^_Homer.jpg"},
      {true, 1000, 1200, "1000 QQW_Who is it^^_Homer.jpg"},
  };
  for (const auto& c : cases) {
    const auto numbered = c.numbered ? std::optional(Position{c.position, c.total}) : std::nullopt;
    EXPECT_EQ(questionFileName("Who is it?", "Homer", ".jpg", numbered), c.expected)
        << c.position << "/" << c.total;
  }
  EXPECT_EQ(questionFileName("", "AC/DC", ".mp3", std::nullopt), "QQW_Unknown^^_AC-DC.mp3");
}

TEST(QuestionFileName, WrittenNamesReadBack) {
  const std::string name = questionFileName("Capital of France", "Paris", ".jpg", Position{3, 100});
  const auto read = parseQQW(name);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Clue, "Capital of France");
  EXPECT_EQ(read->Answer, "Paris");
}

}  // namespace
}  // namespace vg
