#include "question_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "console.h"
#include "image_support.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

std::string rgbPNG(int width, int height) {
  return test::encodePNG({width, height, 2, 8, false,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 90)});
}

TEST(BytesPicture, APictureOfTheHostsFittedAndCreditedAsTheirOwn) {
  const struct {
    const char* what;
    std::string bytes;
    Size fitted;  // zero when refused
  } cases[] = {
      {"a large JPEG", test::noiseJPEG(2000, 1500), {1280, 960}},
      {"a PNG", rgbPNG(400, 300), {400, 300}},
      {"a JPEG too small to show", test::solidJPEG(200, 100, 10, 20, 30), {}},
      {"text", "These are the answers, not a picture.\n", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<NewPicture> picture = bytesPicture(c.bytes, "holiday.jpg");
    ASSERT_EQ(picture.has_value(), c.fitted.Width > 0);
    if (!picture) {
      EXPECT_EQ(picture.error().Path, "holiday.jpg");
      EXPECT_EQ(picture.error().Reason, notAPhoto);
      continue;
    }
    EXPECT_EQ((Size{picture->Pixels.Width, picture->Pixels.Height}), c.fitted);
    EXPECT_EQ(picture->Record.Source, "own picture: holiday.jpg");
    EXPECT_EQ(picture->Record.URL, "");
    EXPECT_FALSE(picture->Record.Attribution);
    EXPECT_FALSE(picture->Record.isCard());
  }
}

TEST(FilePicture, NamedAfterItsFileOrRefusedNamingItsPath) {
  const std::string photo = test::noiseJPEG(400, 300);
  const std::uintmax_t megabyte = 1 << 20;
  const struct {
    const char* what;
    std::optional<std::string> bytes;  // no file when nothing
    std::uintmax_t largest;
    std::string operation, reason;  // empty when it is taken
  } cases[] = {
      {"a photo of just the largest size", photo, photo.size(), "", ""},
      {"a file one byte over", std::string(megabyte + 1, 'x'), megabyte, "open", "it is larger than 1 MB"},
      {"no picture", "These are the answers, not a picture.\n", megabyte, "decode", std::string(notAPhoto)},
      // A file is read through the C runtime on every system: its words.
      {"no file", std::nullopt, megabyte, "open", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const std::string path = (folder / "pictures/sideways.jpg").string();
    if (c.bytes) test::writeFile(path, *c.bytes);
    const Result<NewPicture> picture = filePicture(path, c.largest);
    ASSERT_EQ(picture.has_value(), c.reason.empty());
    if (picture) {
      EXPECT_EQ(picture->Record.Source, "own picture: sideways.jpg");
      EXPECT_EQ(picture->Pixels.Width, 400);
      continue;
    }
    EXPECT_EQ(picture.error().Operation, c.operation);
    EXPECT_EQ(picture.error().Path, path);
    EXPECT_EQ(picture.error().Reason, c.reason);
  }
}

TEST(WriteNewPicture, ShowsWhatWasWrittenOrLeavesTheEntryAsItWasOnASaveError) {
  test::TempFolder folder;
  const NewPicture card = cardPicture("Eiffel Tower");
  EXPECT_EQ((Size{card.Pixels.Width, card.Pixels.Height}), (Size{1280, 720}));
  EXPECT_TRUE(card.Record.isCard());

  const std::string name = "QQW_What^^_Eiffel Tower.jpg";
  Entry entry{.FileName = name, .Answer = "Eiffel Tower", .Failure = Error::failed("get", "u", "http 404")};
  std::ostringstream failed;
  const std::string nowhere = (folder / "gone" / name).string();
  ASSERT_FALSE(writeNewPicture(failed, entry, nowhere, card));
  EXPECT_TRUE(failed.str().starts_with(std::string(outcomeIndent) + "save error: ")) << failed.str();
  EXPECT_EQ(entry.Result, Outcome::Failed);
  EXPECT_EQ(entry.Picture.Source, "");
  ASSERT_TRUE(entry.Failure);
  EXPECT_EQ(entry.Failure->Reason, "http 404");
  EXPECT_FALSE(fs::exists(folder / "gone"));

  const struct {
    const char* what;
    NewPicture picture;
    Outcome result;
    std::string source;
    Size size;
  } cases[] = {
      {"a label card", card, Outcome::LabelCard, "label-card", {1280, 720}},
      {"a photo",
       *bytesPicture(test::noiseJPEG(400, 300), "tower.jpg"),
       Outcome::Written,
       "own picture: tower.jpg",
       {400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Entry written = entry;
    std::ostringstream out;
    const std::string path = (folder / name).string();
    ASSERT_TRUE(writeNewPicture(out, written, path, c.picture));
    EXPECT_EQ(out.str(), std::string(outcomeIndent) + c.source + "  \u2192  " + name + "\n");
    EXPECT_EQ(written.Result, c.result);
    EXPECT_FALSE(written.Failure);
    EXPECT_EQ(written.Picture.Source, c.source);
    EXPECT_EQ(written.Picture.Dimensions, c.size);
    const PictureRecord record = readPictureRecord(path);
    EXPECT_EQ(record.Source, c.source);
    EXPECT_EQ(record.Dimensions, c.size);
  }
}

}  // namespace
}  // namespace vg
