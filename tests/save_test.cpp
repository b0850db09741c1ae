#include "save.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "decode.h"
#include "image_support.h"
#include "music.h"
#include "paths.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

Picture solidPicture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Picture picture(width, height);
  for (std::size_t i = 0; i < picture.Pixels.size(); i += 4) {
    picture.Pixels[i] = red, picture.Pixels[i + 1] = green, picture.Pixels[i + 2] = blue;
    picture.Pixels[i + 3] = 255;
  }
  return picture;
}

using test::segment;

TEST(SaveJPEG, WritesABaseline420JpegAtQuality85) {
  test::TempFolder folder;
  const std::string path = (folder / "QQW_a^^_b.jpg").string();
  ASSERT_TRUE(saveJPEG(solidPicture(320, 200, 10, 200, 30), path));
  EXPECT_FALSE(fs::exists(path + ".part"));
  const std::string jpeg = test::readFile(path);

  const std::string frame = segment(jpeg, 0xC0);  // SOF0: baseline
  ASSERT_EQ(frame.size(), 15u);
  EXPECT_EQ(frame[5], 3);     // Y, Cb, Cr
  EXPECT_EQ(frame[7], 0x22);  // luminance sampled 2 × 2
  EXPECT_EQ(frame[10], 0x11);
  EXPECT_EQ(frame[13], 0x11);
  // The standard tables at 30 per cent: the first and last luminance entries
  // 16 and 99 become 5 and 30; the chrominance ones 17 and 99 become 5 and 30.
  const std::string tables = segment(jpeg, 0xDB);
  ASSERT_EQ(tables.size(), 2 * 65u);
  EXPECT_EQ(tables[1], 5);
  EXPECT_EQ(tables[2], 3);  // 11 in zigzag place 1
  EXPECT_EQ(tables[64], 30);
  EXPECT_EQ(tables[66], 5);
  EXPECT_EQ(tables[67], 5);  // 18 in zigzag place 1
  EXPECT_EQ(tables[129], 30);

  const auto back = decodeAndFit(jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width, 320);
  const auto colour = test::pixelAt(*back, 160, 100);
  EXPECT_NEAR(colour[0], 10, 3);
  EXPECT_NEAR(colour[1], 200, 3);
  EXPECT_NEAR(colour[2], 30, 3);
}

TEST(SaveJPEG, ACommentIsOneSegmentAndChangesNothingElse) {
  test::TempFolder folder;
  const Picture picture = solidPicture(320, 200, 10, 200, 30);
  const std::string plain = (folder / "plain.jpg").string(), credited = (folder / "credited.jpg").string();
  const std::string credit = "wikipedia: Z\u00FCrich https://upload.wikimedia.org/a/ab/Z%C3%BCrich.jpg";
  ASSERT_TRUE(saveJPEG(picture, plain));
  ASSERT_TRUE(saveJPEG(picture, credited, credit));
  EXPECT_EQ(segment(test::readFile(plain), 0xFE), "");
  std::string jpeg = test::readFile(credited);
  EXPECT_EQ(segment(jpeg, 0xFE), credit);
  // Without its comment segment the file is the plain one, byte for byte.
  jpeg.erase(jpeg.find("\xFF\xFE"), 4 + credit.size());
  EXPECT_EQ(jpeg, test::readFile(plain));

  // A segment holds at most 65,533 bytes of text.
  ASSERT_TRUE(saveJPEG(picture, credited, std::string(70000, 'c')));
  EXPECT_EQ(segment(test::readFile(credited), 0xFE), std::string(65533, 'c'));
}

// A transparent PNG, as every official artwork of a Pokémon is: a dark
// figure must stand on white, not vanish into black.
TEST(SaveJPEG, SeeThroughAreasAreShownOnWhite) {
  // Left third transparent, middle third a dark opaque figure, right third
  // the same colour half transparent.
  test::PngImage image{.width = 300, .height = 200};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t alpha = x < 100 ? 0 : x < 200 ? 255 : 128;
      image.pixels.insert(image.pixels.end(), {20, 20, 30, alpha});
    }
  }
  const auto picture = decodeAndFit(test::encodePNG(image));
  ASSERT_TRUE(picture);
  test::TempFolder folder;
  const std::string path = (folder / "QQW_a^^_b.jpg").string();
  ASSERT_TRUE(saveJPEG(*picture, path));
  const auto back = decodeAndFit(test::readFile(path));
  ASSERT_TRUE(back);
  const struct {
    int x;
    std::vector<int> colour;
  } expected[] = {
      {50, {255, 255, 255, 255}},
      {150, {20, 20, 30, 255}},
      {250, {137, 137, 142, 255}},  // half the dark colour plus half of white
  };
  for (const auto& [x, colour] : expected) {
    const auto seen = test::pixelAt(*back, x, 100);
    for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(seen[channel], colour[channel], 3) << x;
  }
}

TEST(SaveJPEG, ReplacesAnExistingPictureAndReusesAStalePart) {
  test::TempFolder folder;
  const std::string path = (folder / "QQW_a^^_b.jpg").string();
  test::writeFile(path, "old picture");
  test::writeFile(path + ".part", std::string(100000, 'x'));
  ASSERT_TRUE(saveJPEG(solidPicture(300, 200, 1, 2, 3), path));
  EXPECT_TRUE(decodeAndFit(test::readFile(path)));
  EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST(SaveJPEG, FailuresLeaveNothingUnderTheFinalName) {
  test::TempFolder folder;
  const Picture picture = solidPicture(300, 200, 1, 2, 3);

  const std::string missingFolder = (folder / "missing/QQW_a^^_b.jpg").string();
  const auto notOpened = saveJPEG(picture, missingFolder);
  ASSERT_FALSE(notOpened);
  EXPECT_EQ(notOpened.error().text(), "open " + missingFolder + ".part: No such file or directory");

  const std::string emptyPicture = (folder / "empty.jpg").string();
  const auto notEncoded = saveJPEG(Picture(), emptyPicture);
  ASSERT_FALSE(notEncoded);
  EXPECT_EQ(notEncoded.error().text(), "encode " + emptyPicture + ".part: empty picture");
  EXPECT_FALSE(fs::exists(emptyPicture));
  EXPECT_FALSE(fs::exists(emptyPicture + ".part"));

  // A folder in the way of the rename: the error is the rename's, and the
  // written ".part" is removed as well.
  const std::string folderInTheWay = (folder / "taken.jpg").string();
  fs::create_directories(folder / "taken.jpg/inside");
  const auto notRenamed = saveJPEG(picture, folderInTheWay);
  ASSERT_FALSE(notRenamed);
  EXPECT_TRUE(
      notRenamed.error().text().starts_with("rename " + folderInTheWay + ".part " + folderInTheWay + ": "))
      << notRenamed.error().text();
  EXPECT_TRUE(fs::is_directory(folderInTheWay));
  EXPECT_FALSE(fs::exists(folderInTheWay + ".part"));
}

TEST(SaveJPEG, NamesUpToTheLimitAreWrittenThroughAShortTemporaryName) {
  test::TempFolder folder;
  const std::string in = (folder / "").string();
  const std::string longest(251, 'n');  // with ".part", 256 bytes: one too many
  const struct {
    std::string name;
    bool ownPart;  // the temporary file is the name and ".part"
  } cases[] = {
      {"QQW_a^^_b.jpg", true},
      {std::string(250, 'n'), true},  // 255 with ".part"
      {longest, false},
      {std::string(255, 'n'), false},
      {std::string(256, 'n'), true},  // too long itself: fails as it always did
  };
  for (const auto& c : cases) {
    const std::string part = partPathOf(in + c.name);
    if (c.ownPart) {
      EXPECT_EQ(part, in + c.name + ".part");
    } else {
      EXPECT_TRUE(part.starts_with(in + ".vinegrid-")) << part;
      EXPECT_TRUE(part.ends_with(".part")) << part;
      EXPECT_EQ(std::string_view(part).substr(in.size()).size(), 31u) << part;
    }
  }
  EXPECT_NE(partPathOf(in + longest), partPathOf(in + std::string(252, 'n')));

  // A picture and a song copy under a name of 255 bytes.
  const std::string picture = in + std::string(251, 'p') + ".jpg";
  ASSERT_TRUE(saveJPEG(solidPicture(300, 200, 1, 2, 3), picture));
  EXPECT_TRUE(decodeAndFit(test::readFile(picture)));
  test::writeFile(folder / "song.mp3", test::songBytes(5000));
  const std::string song = in + std::string(251, 's') + ".mp3";
  ASSERT_TRUE(copyFile((folder / "song.mp3").string(), song));
  EXPECT_EQ(test::readFile(song), test::songBytes(5000));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 3u);  // no temporary file is left
}

}  // namespace
}  // namespace vg
