#include "question.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "decode.h"
#include "qqw.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

const std::string indent(11, ' ');

struct Processed {
  Outcome result;
  std::string lines;
};

// The question processed under its unnumbered name, or `fileName`.
Processed run(const Item& item, const fs::path& output, const RunOptions& options = {},
              std::string fileName = {}) {
  // Services that know nothing: every question gets a label card.
  static test::LocalServices nothingFound;
  std::ostringstream out;
  RunContext context = nothingFound.context();
  if (fileName.empty()) fileName = questionFileName(item.Clue, item.Answer, ".jpg", std::nullopt);
  const Outcome result = process(out, context, item, options, output.string(), fileName).Result;
  return {result, out.str()};
}

Item question(const fs::path& source, const std::string& clue, const std::string& answer) {
  return {source.string(), clue, answer, Topic::Generic};
}

TEST(Process, WritesALabelCardAndRetiresTheTextSource) {
  test::TempFolder folder;
  const fs::path source = folder / "in/QQW_Who is it^^^^_Homer.txt";
  test::writeFile(source);
  fs::create_directories(folder / "out");
  const Processed done = run(question(source, "Who is it?", "Homer"), folder / "out");
  EXPECT_EQ(done.result, Outcome::LabelCard);
  EXPECT_EQ(done.lines, indent + "label-card  \u2192  QQW_Who is it^^_Homer.jpg\n");
  const auto card = decodeAndFit(test::readFile(folder / "out/QQW_Who is it^^_Homer.jpg"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->Width, 1280);
  EXPECT_EQ(card->Height, 720);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_TRUE(fs::exists(source.string() + ".off"));
}

TEST(Process, RetiresOnlyTextSources) {
  test::TempFolder folder;
  fs::create_directories(folder / "out");
  const struct {
    std::string name;
    bool replace;
    bool sourceStays, offWritten;
  } cases[] = {
      {"QQW_x^^_upper.TXT", false, false, true},
      {"QQW_x^^_deleted.txt", true, false, false},
      {"QQW_x^^_picture.png", false, true, false},
      {"QQW_x^^_photo.jpg", true, true, false},
  };
  for (const auto& c : cases) {
    const fs::path source = folder / "in" / c.name;
    test::writeFile(source);
    const auto parsed = c.name.substr(8, c.name.find('.') - 8);
    EXPECT_EQ(run(question(source, "x", parsed), folder / "out", {.Replace = c.replace}).result,
              Outcome::LabelCard);
    EXPECT_EQ(fs::exists(source), c.sourceStays) << c.name;
    EXPECT_EQ(fs::exists(source.string() + ".off"), c.offWritten) << c.name;
  }
}

TEST(Process, PictureOfMoreThan4000BytesCountsAsThere) {
  test::TempFolder folder;
  const fs::path source = folder / "QQW_x^^_Paris.txt";
  const fs::path picture = folder / "out/QQW_x^^_Paris.jpg";

  test::writeFile(source);
  test::writeFile(picture, std::string(4001, 'x'));
  const Processed skipped = run(question(source, "x", "Paris"), folder / "out");
  EXPECT_EQ(skipped.result, Outcome::AlreadyThere);
  EXPECT_EQ(skipped.lines, indent + "already has an image\n");
  EXPECT_EQ(fs::file_size(picture), 4001u);
  EXPECT_TRUE(fs::exists(source));

  const Processed refreshed = run(question(source, "x", "Paris"), folder / "out", {.Refresh = true});
  EXPECT_EQ(refreshed.result, Outcome::LabelCard);
  EXPECT_TRUE(decodeAndFit(test::readFile(picture)));

  test::writeFile(source);
  test::writeFile(picture, std::string(4000, 'x'));
  EXPECT_EQ(run(question(source, "x", "Paris"), folder / "out").result, Outcome::LabelCard);
  EXPECT_TRUE(decodeAndFit(test::readFile(picture)));
}

TEST(Process, WritesUnderTheNameItIsGiven) {
  test::TempFolder folder;
  fs::create_directories(folder / "out");
  test::writeFile(folder / "out/QQW_x^^_Paris.jpg", std::string(5000, 'x'));
  const fs::path source = folder / "QQW_x^^_Paris.png";
  test::writeFile(source);
  const Processed done =
      run(question(source, "x", "Paris"), folder / "out", {.Numbered = true}, "007 QQW_x^^_Paris.jpg");
  EXPECT_EQ(done.result, Outcome::LabelCard);
  EXPECT_EQ(done.lines, indent + "label-card  \u2192  007 QQW_x^^_Paris.jpg\n");
}

TEST(Process, SaveErrorLeavesTheSourceAlone) {
  test::TempFolder folder;
  const fs::path source = folder / "QQW_x^^_Paris.txt";
  test::writeFile(source);
  const std::string missing = (folder / "gone").string();
  const Processed failed = run(question(source, "x", "Paris"), missing);
  EXPECT_EQ(failed.result, Outcome::Failed);
  EXPECT_EQ(failed.lines, indent + "save error: open " + (folder / "gone/QQW_x^^_Paris.jpg.part").string() +
                              ": No such file or directory\n");
  EXPECT_TRUE(fs::exists(source));

  // A name longer than the file system allows fails the same way.
  const std::string longAnswer(300, 'a');
  fs::create_directories(folder / "out");
  const Processed tooLong = run(question(source, "x", longAnswer), folder / "out");
  EXPECT_EQ(tooLong.result, Outcome::Failed);
  EXPECT_NE(tooLong.lines.find("save error: open "), std::string::npos);
#ifdef _WIN32
  // The C runtime gives the same error as for a missing folder.
  const std::string reason = ": No such file or directory\n";
#else
  const std::string reason = ": File name too long\n";
#endif
  EXPECT_NE(tooLong.lines.find(reason), std::string::npos) << tooLong.lines;
  EXPECT_TRUE(fs::exists(source));
}

}  // namespace
}  // namespace vg
