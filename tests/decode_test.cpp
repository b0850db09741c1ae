/*
 * Checks that JPEG and PNG data become upright pictures within the size limits and that other or
 * damaged data is refused. Helpers build pictures of known colours in memory; the tests decode
 * them whole, cut short or with bytes changed, and sample a few pixels. decodeAndFit is tried on
 * size, format, damage and orientation, decodePreview on its looser size rule. jpegSize,
 * exifOrientation and jpegComment read single facts from the bytes without giving a picture.
 */
#include "decode.h"

#include <gtest/gtest.h>

#include <chrono>

#include "image_support.h"
#include "save.h"
#include "support.h"

namespace vg {
namespace {

using test::pixelAt;

// The expected colour holds red, green, blue and alpha; all four must be given, because the loop
// reads four entries. The tolerance absorbs JPEG loss and rounding.
void expectColour(const Picture& picture, int x, int y, std::vector<int> expected, int tolerance,
                  const std::string& label) {
  const std::vector<int> actual = pixelAt(picture, x, y);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << label << " channel " << c;
}

TEST(DecodeAndFit, SizeRulesOnDecodedPictures) {
  // A picture needs a longer side of at least 280 and a shorter one of at least 160: 279 by 279
  // and 300 by 159 each miss one. Above 1280 it is scaled down and the shorter side truncated: 300
  // * 1280 / 1281 = 299.8 gives 299. Of the slivers, 2048 by 256 fits at exactly 160, but 2049 by
  // 256 comes to 159.9, so 159, and is refused.
  const struct {
    int width, height;
    bool accepted;
    int fittedWidth, fittedHeight;
  } cases[] = {
      // The last four are slivers: the shorter side must still be 160 once fitted.
      {280, 160, true, 280, 160},     {160, 280, true, 160, 280},     {279, 279, false, 0, 0},
      {300, 159, false, 0, 0},        {159, 300, false, 0, 0},        {1280, 1280, true, 1280, 1280},
      {1281, 1281, true, 1280, 1280}, {4000, 3000, true, 1280, 960},  {3000, 4000, true, 960, 1280},
      {1281, 300, true, 1280, 299},   {1280, 1281, true, 1279, 1280}, {160, 20000, false, 0, 0},
      {20000, 160, false, 0, 0},      {2048, 256, true, 1280, 160},   {2049, 256, false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto picture = decodeAndFit(test::solidJPEG(c.width, c.height, 30, 60, 90));
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_EQ(picture.has_value(), c.accepted) << label;
    if (!picture) continue;
    EXPECT_EQ(picture->Width, c.fittedWidth) << label;
    EXPECT_EQ(picture->Height, c.fittedHeight) << label;
    expectColour(*picture, picture->Width / 2, picture->Height / 2, {30, 60, 90, 255}, 3, label);
  }
}

TEST(DecodeAndFit, ReadsEveryJpegKind) {
  std::vector<std::uint8_t> grey(400 * 300, 200);
  // Adobe CMYK stores 255 for no ink: no cyan, full magenta and yellow, no black gives red.
  std::vector<std::uint8_t> cmyk;
  // One pixel is four bytes. The same buffer serves the CMYK and the YCCK file, so both must
  // decode to the same red.
  for (int i = 0; i < 400 * 300; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  const struct {
    std::string label, data;
    std::vector<int> colour;
  } cases[] = {
      {"baseline", test::solidJPEG(400, 300, 200, 40, 40), {200, 40, 40, 255}},
      {"progressive", test::solidJPEG(400, 300, 200, 40, 40, {.progressive = true}), {200, 40, 40, 255}},
      {"grey", test::encodeJPEG(400, 300, grey, {.colours = test::JpegColours::Grey}), {200, 200, 200, 255}},
      {"Adobe CMYK",
       test::encodeJPEG(400, 300, cmyk, {.colours = test::JpegColours::AdobeCMYK}),
       {255, 0, 0, 255}},
      {"Adobe YCCK",
       test::encodeJPEG(400, 300, cmyk, {.colours = test::JpegColours::AdobeYCCK}),
       {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    const auto picture = decodeAndFit(c.data);
    ASSERT_TRUE(picture) << c.label;
    EXPECT_EQ(picture->Width, 400) << c.label;
    expectColour(*picture, 200, 150, c.colour, 4, c.label);
  }
}

TEST(DecodeAndFit, ReadsEveryPngKind) {
  const int width = 300, height = 200;
  const auto filled = [&](std::vector<std::uint8_t> pixel) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
    return pixels;
  };
  // Expected colours are premultiplied by alpha: 200 * 128 / 255 = 100.4 gives 100, and fully
  // transparent white gives four zeros. The 16-bit samples have their more significant byte
  // second: 0x11, 0xC8 reads as 200. Palette index 1 takes the second colour, but its transparency
  // entry is 0, so the result is all zeros.
  const struct {
    std::string label;
    test::PngImage image;
    std::vector<int> colour;
  } cases[] = {
      {"RGBA half transparent",
       {width, height, 6, 8, false, filled({200, 100, 50, 128})},
       {100, 50, 25, 128}},
      {"RGBA transparent", {width, height, 6, 8, false, filled({255, 255, 255, 0})}, {0, 0, 0, 0}},
      {"RGB 16-bit",
       {width, height, 2, 16, false, filled({0x11, 0xC8, 0x22, 0x64, 0x33, 0x32})},
       {200, 100, 50, 255}},
      {"grey with alpha", {width, height, 4, 8, false, filled({200, 255})}, {200, 200, 200, 255}},
      {"grey 16-bit interlaced", {width, height, 0, 16, true, filled({0x00, 0x64})}, {100, 100, 100, 255}},
      {"palette with transparency",
       {width, height, 3, 8, false, filled({1}), {0, 0, 0, 10, 20, 30}, {255, 0}},
       {0, 0, 0, 0}},
      {"palette opaque entry",
       {width, height, 3, 8, true, filled({0}), {10, 20, 30}, {255}},
       {10, 20, 30, 255}},
  };
  for (const auto& c : cases) {
    const auto picture = decodeAndFit(test::encodePNG(c.image));
    ASSERT_TRUE(picture) << c.label;
    EXPECT_EQ(picture->Width, width) << c.label;
    expectColour(*picture, 150, 100, c.colour, 1, c.label);
  }
}

TEST(DecodeAndFit, WholePicturesAreReadDespiteHarmlessFlaws) {
  const std::string jpeg = test::solidJPEG(400, 300, 200, 40, 40);
  const std::string progressive = test::solidJPEG(400, 300, 200, 40, 40, {.progressive = true});
  const auto junkBefore = [](std::string data, const std::string& marker) {
    return data.insert(data.find(marker), "\x00\x13\x37");
  };
  // After "JFIF" and its zero byte comes the major version, hence the offset of 5.
  std::string jfix2 = jpeg;
  jfix2[jfix2.find("JFIF") + 5] = 2;  // version 2.01
  // Two bytes off the end remove exactly the end marker; the scan itself is complete, so the
  // colour must still be right.
  const struct {
    std::string label, data;
  } cases[] = {
      {"junk before the quantisation table", junkBefore(jpeg, "\xFF\xDB")},
      {"junk before the scan", junkBefore(jpeg, "\xFF\xDA")},
      {"junk before a progressive scan", junkBefore(progressive, "\xFF\xDA")},
      {"JFIF version 2.01", jfix2},
      {"no end marker", jpeg.substr(0, jpeg.size() - 2)},
      {"progressive without its end marker", progressive.substr(0, progressive.size() - 2)},
  };
  for (const auto& c : cases) {
    const auto picture = decodeAndFit(c.data);
    ASSERT_TRUE(picture) << c.label;
    expectColour(*picture, 200, 150, {200, 40, 40, 255}, 4, c.label);
  }
}

TEST(DecodeAndFit, RefusesOtherFormatsAndBrokenData) {
  // Noise compresses badly, so the scan fills most of the file and the cuts at a half and three
  // quarters fall inside it, not in the headers.
  const std::string jpeg = test::noiseJPEG(400, 300);
  const std::string progressive = test::noiseJPEG(400, 300, {.progressive = true});
  std::vector<std::uint8_t> rgba(400 * 300 * 4, 200);
  const std::string png = test::encodePNG({400, 300, 6, 8, false, rgba});
  std::string corruptPng = png;
  corruptPng[png.size() / 2] ^= 0x55;  // breaks the image data's checksum
  std::string corruptJpeg = jpeg;
  // In scan data an FF byte must be followed by 00 to count as itself, so a run of forty cannot
  // pass for picture data.
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i) corruptJpeg[i] = '\xFF';
  const struct {
    std::string label, data;
  } cases[] = {
      {"GIF", "GIF89a\x90\x01\x2c\x01" + std::string(5000, '\0')},
      {"WebP", "RIFF\x10\x00\x00\x00WEBPVP8 " + std::string(5000, '\0')},
      {"BMP", "BM" + std::string(5000, '\0')},
      {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\"/>"},
      {"empty", ""},
      {"JPEG signature only", "\xFF\xD8"},
      {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG cut in its scan, end marker kept", jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9"},
      {"progressive JPEG without its last scan", progressive.substr(0, progressive.rfind("\xFF\xDA"))},
      {"progressive JPEG cut in a scan", progressive.substr(0, progressive.size() * 3 / 4)},
      {"JPEG corrupt", corruptJpeg},
      {"PNG cut short", png.substr(0, png.size() / 2)},
      {"PNG corrupt", corruptPng},
      {"PNG signature only", png.substr(0, 8)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeAndFit(c.data)) << c.label;
}

TEST(DecodeAndFit, HugeClaimedSizesAreRefusedAtOnce) {
  // Valid headers claiming 60000 × 60000 with almost no data behind them.
  std::string jpeg = test::solidJPEG(400, 300, 10, 20, 30);
  // FF C0 starts the baseline frame header. Two bytes of length and one of precision follow, which
  // puts the height at offset 5 and the width at 7, high byte first.
  const auto frame = jpeg.find("\xFF\xC0");
  // Without this stop, npos + 5 would wrap to 4 and the lines below would overwrite the start of
  // the file.
  ASSERT_NE(frame, std::string::npos);
  jpeg[frame + 5] = jpeg[frame + 7] = '\xEA';  // height and width 0xEA60 = 60000
  jpeg[frame + 6] = jpeg[frame + 8] = '\x60';
  test::PngImage small{16, 16, 0, 8, false, std::vector<std::uint8_t>(256, 7)};
  std::string png = test::encodePNG(small);
  // Width and height sit at bytes 16 to 23, then the header's checksum.
  png.replace(16, 8, std::string("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8));
  // The header chunk starts at 8, after the PNG signature. Its checksum must match the new size,
  // or a refusal could be due to the checksum and would prove nothing about the size.
  test::fixChunkChecksum(png, 8);

  // At four bytes a pixel, 60000 by 60000 would need 14.4 GB; the limit of two seconds covers both
  // files and shows that neither was unpacked first.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(decodeAndFit(jpeg));
  EXPECT_FALSE(decodeAndFit(png));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(DecodeAndFit, TurnsJpegPhotosUprightByTheirExifOrientation) {
  // Stored 400 × 300: left half red, right half blue.
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      pixels.insert(pixels.end(), x < 200 ? std::initializer_list<std::uint8_t>{220, 0, 0}
                                          : std::initializer_list<std::uint8_t>{0, 0, 220});
    }
  }
  // Pairs of byte order and Exif type: 3 is SHORT, 4 LONG, 9 SLONG. The same orientation 6 must be
  // understood in each.
  for (const auto& [bigEndian, type] : {std::pair{false, 3}, {true, 3}, {false, 4}, {true, 9}}) {
    const auto upright = decodeAndFit(
        test::encodeJPEG(400, 300, pixels, {.app1 = test::exifWithOrientation(6, bigEndian, type)}));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->Width, 300);
    EXPECT_EQ(upright->Height, 400);
    // Turned a quarter clockwise: the left half is now on top.
    expectColour(*upright, 150, 50, {220, 0, 0, 255}, 8, "top");
    // The samples at y 50 and 350 lie 150 pixels from the colour edge at 200, out of reach of JPEG
    // blurring.
    expectColour(*upright, 150, 350, {0, 0, 220, 255}, 8, "bottom");
  }
  // Shrinking happens before turning, and the limits hold for the upright sides.
  const auto large =
      decodeAndFit(test::solidJPEG(2000, 1000, 1, 2, 3, {.app1 = test::exifWithOrientation(8, false)}));
  // 2000 by 1000 shrinks to 1280 by 640 and, with its sides swapped by orientation 8, ends as 640
  // by 1280.
  ASSERT_TRUE(large);
  EXPECT_EQ(large->Width, 640);
  EXPECT_EQ(large->Height, 1280);
}

TEST(DecodePreview, AnySizeShrunkToTheSideAskedAndNoBombs) {
  const struct {
    const char* label;
    std::string data;
    int width, height;  // 0: refused
  } cases[] = {
      {"large JPEG, scaled while decoded", test::solidJPEG(4000, 3000, 90, 20, 20), 240, 180},
      {"tall PNG", test::encodePNG({300, 1200, 0, 8, false, std::vector<std::uint8_t>(300 * 1200, 9)}), 60,
       240},
      {"too small for a photo, fine for a preview", test::solidJPEG(100, 40, 1, 2, 3), 100, 40},
      {"49 megapixels in a few kilobytes",
       test::encodePNG({7000, 7000, 0, 8, false, std::vector<std::uint8_t>(7000u * 7000u, 0)}), 0, 0},
      {"a drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 0, 0},
  };
  for (const auto& c : cases) {
    // The 240 limits the longer side: 4000 by 3000 gives 240 by 180 and 300 by 1200 gives 60 by
    // 240, while 100 by 40 is not enlarged.
    const auto preview = decodePreview(c.data, 240);
    const Size size = preview ? Size{preview->Width, preview->Height} : Size{};
    // The extra brackets keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(size, (Size{c.width, c.height})) << c.label;
  }
  const std::string jpeg = test::solidJPEG(400, 300, 10, 20, 30);
  EXPECT_EQ(jpegSize(jpeg), (Size{400, 300}));
  EXPECT_EQ(jpegSize(test::solidJPEG(640, 480, 1, 2, 3, {.progressive = true})), (Size{640, 480}));
  // Twenty bytes end with the JFIF segment, before the frame header that holds the size.
  EXPECT_FALSE(jpegSize(jpeg.substr(0, 20)));
  EXPECT_FALSE(jpegSize(test::encodePNG({16, 16, 0, 8, false, std::vector<std::uint8_t>(256, 7)})));
}

TEST(ExifOrientation, ReadsTheTagOrFallsBackToUpright) {
  EXPECT_EQ(exifOrientation(test::exifWithOrientation(3, false)), 3);
  EXPECT_EQ(exifOrientation(test::exifWithOrientation(8, true)), 8);
  EXPECT_EQ(exifOrientation(test::exifWithOrientation(0, true)), 1);
  EXPECT_EQ(exifOrientation(test::exifWithOrientation(9, true)), 1);
  // LONG and SLONG values, in both byte orders; out of range is upright.
  const struct {
    int value, type;
    bool bigEndian;
    int orientation;
  } cases[] = {
      {5, 4, false, 5}, {5, 4, true, 5},        {7, 9, false, 7}, {7, 9, true, 7},
      {-1, 9, true, 1}, {0x10006, 4, false, 1}, {9, 4, true, 1},  {6, 7, false, 1},
  };
  // 0x10006 checks that a LONG is judged whole, since its lower half alone would be a valid 6. The
  // last row has a valid 6 too, but in type 7, which is not accepted.
  for (const auto& c : cases) {
    EXPECT_EQ(exifOrientation(test::exifWithOrientation(c.value, c.bigEndian, c.type)), c.orientation)
        << c.value << " of type " << c.type;
  }
  // Cut anywhere before the end of the orientation entry, the data says nothing.
  const std::string whole = test::exifWithOrientation(6, false);
  // Four bytes follow the entry, the offset of the next directory. The loop and the check after it
  // fix the boundary: one byte less says nothing, and those four are not needed.
  const std::size_t entryEnd = whole.size() - 4;
  for (std::size_t size = 0; size < entryEnd; ++size) {
    EXPECT_EQ(exifOrientation(whole.substr(0, size)), 1) << size;
  }
  EXPECT_EQ(exifOrientation(whole.substr(0, entryEnd)), 6);
  // XMP shares the APP1 marker with Exif and starts with this name, so the reader must tell the
  // two apart by their beginnings.
  EXPECT_EQ(exifOrientation("http://ns.adobe.com/xap/1.0/"), 1);
}

TEST(JpegComment, FirstCommentBeforeTheScanOrNothing) {
  test::TempFolder folder;
  const std::string path = (folder / "credited.jpg").string();
  const std::string credit = "wikipedia: Paris https://upload.example.org/Paris.jpg";
  ASSERT_TRUE(saveJPEG(Picture(320, 200), path, credit));
  const std::string file = test::readFile(path);
  EXPECT_EQ(jpegComment(file), credit);
  // Fill bytes before a marker are passed over; a file cut before the
  // comment or inside it, one without a comment, and another format give
  // nothing.
  std::string filled = file;
  filled.insert(2, "\xFF\xFF");
  EXPECT_EQ(jpegComment(filled), credit);
  const std::size_t at = file.find("wikipedia");
  // Two bytes of marker and two of length stand before the comment's text. So at - 2 ends after
  // the marker, at ends after the length, and at + 10 ends inside the text.
  for (const std::size_t size : {std::size_t{0}, std::size_t{3}, at - 2, at, at + 10}) {
    EXPECT_EQ(jpegComment(file.substr(0, size)), "") << size;
  }
  EXPECT_EQ(jpegComment(test::solidJPEG(320, 200, 1, 2, 3)), "");
  EXPECT_EQ(jpegComment(std::string("\x89PNG\r\n\x1A\n", 8)), "");
}

}  // namespace
}  // namespace vg
