/*
 * Checks the path a decoded picture takes: its size is worked out, its rows are converted to
 * premultiplied RGBA, the fitter copies or shrinks them, and the result is turned upright. The
 * fitter and the shrinker take the source rows one at a time from the top and hand over the
 * picture once all rows are in. Expected values are small enough to work out by hand, except for
 * shrinking, which is compared with a slow direct evaluation of the same formula.
 */
#include "picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "image_support.h"

namespace vg {
namespace {

// For 1281 × 300 the height is 300 · 1280 / 1281 = 299.8, cut to 299. A side never falls below 1:
// 100000 × 10 would give 0.128. A picture within the limit is not enlarged.
TEST(FittedSize, LongerSideBecomesTheLimitAndTheOtherIsTruncated) {
  const struct {
    int width, height;
    Size expected;
  } cases[] = {
      {1280, 1280, {1280, 1280}}, {1281, 1281, {1280, 1280}}, {4000, 3000, {1280, 960}},
      {3000, 4000, {960, 1280}},  {1281, 300, {1280, 299}},   {1280, 1281, {1279, 1280}},
      {300, 200, {300, 200}},     {100000, 10, {1280, 1}},    {10, 100000, {1, 1280}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fittedSize(c.width, c.height, 1280), c.expected) << c.width << "x" << c.height;
  }
}

// Colours are multiplied by alpha and rounded: 200 at alpha 128 becomes 200 · 128 / 255 = 100.
// Input that is already premultiplied passes unchanged. In the inverted CMYK layout 255 means no
// ink, so {255, 255, 255, 128} is a grey of 128.
TEST(ToRGB, ConvertsEveryLayoutToPremultipliedRGBA) {
  const struct {
    PixelLayout layout;
    std::vector<std::uint8_t> in;
    std::vector<int> expected;
  } cases[] = {
      {PixelLayout::Grey, {77}, {77, 77, 77, 255}},
      {PixelLayout::GreyAlpha, {200, 128}, {100, 100, 100, 128}},
      {PixelLayout::RGB, {1, 2, 3}, {1, 2, 3, 255}},
      {PixelLayout::RGBA, {200, 100, 50, 128}, {100, 50, 25, 128}},
      {PixelLayout::RGBA, {255, 255, 255, 0}, {0, 0, 0, 0}},
      {PixelLayout::PremultipliedRGBA, {9, 8, 7, 10}, {9, 8, 7, 10}},
      {PixelLayout::CMYK, {0, 255, 255, 0}, {255, 0, 0, 255}},
      {PixelLayout::CMYK, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {PixelLayout::InvertedCMYK, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {PixelLayout::InvertedCMYK, {255, 255, 255, 128}, {128, 128, 128, 255}},
  };
  for (const auto& c : cases) {
    Picture picture(1, 1);
    toPremultipliedRow(c.layout, c.in.data(), picture.row(0), 1);
    EXPECT_EQ(test::pixelAt(picture, 0, 0), c.expected) << static_cast<int>(c.layout);
  }
}

// `picture` fed row by row through the fitter.
Picture fitted(const Picture& picture, int largestSide) {
  Fitter fitter(picture.Width, picture.Height, largestSide);
  for (int y = 0; y < picture.Height; ++y) fitter.addRow(picture.row(y));
  // Checked before finish(), which is meant for a picture whose rows have all arrived.
  EXPECT_TRUE(fitter.complete());
  return fitter.finish();
}

// The kernel as written in the textbook form, for the direct evaluation.
double referenceKernel(double t) {
  // The weight is 1 at the centre, 0 at distances 1 and 2, and negative in between, for example
  // -0.0625 at 1.5. Sums can therefore leave the range of a byte, which is why the test clamps
  // them.
  t = std::abs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

TEST(Shrinker, MatchesTheCatmullRomFormulaEvaluatedDirectly) {
  const int width = 37, height = 23, outWidth = 11, outHeight = 6;  // 23 · 11 / 37 truncated
  std::mt19937 random(7);
  Picture source(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = source.row(y) + 4 * x;
      const int alpha = static_cast<int>(random() % 256);
      // No colour may exceed its alpha, or the pixel would not be a valid premultiplied one.
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(random() % (alpha + 1));
      pixel[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  const Picture shrunk = fitted(source, 11);
  ASSERT_EQ(shrunk.Width, outWidth);
  ASSERT_EQ(shrunk.Height, outHeight);

  const double ratioX = double(width) / outWidth, ratioY = double(height) / outHeight;
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      // Pixel centres lie at halves: output column 0 is centred on 0.5 · 37 / 11 = 1.68 in the
      // source.
      const double centreX = (x + 0.5) * ratioX, centreY = (y + 0.5) * ratioY;
      double sums[4] = {}, weightSum = 0;
      // Every source pixel, weighted by the kernel stretched by the ratio.
      for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
          const double weight =
              referenceKernel((i + 0.5 - centreX) / ratioX) * referenceKernel((j + 0.5 - centreY) / ratioY);
          // Dividing by this sum keeps the brightness right at the borders, where part of the
          // kernel falls outside the picture.
          weightSum += weight;
          for (int c = 0; c < 4; ++c) sums[c] += weight * source.row(j)[4 * i + c];
        }
      }
      const double alpha = std::clamp(std::round(sums[3] / weightSum), 0.0, 255.0);
      for (int c = 0; c < 4; ++c) {
        // Colours are limited by the rounded alpha instead of 255, so the result stays
        // premultiplied.
        const double expected = std::clamp(std::round(sums[c] / weightSum), 0.0, c == 3 ? 255.0 : alpha);
        EXPECT_NEAR(shrunk.row(y)[4 * x + c], expected, 1) << x << "," << y << " channel " << c;
      }
    }
  }
}

// At a ratio of 3 the kernel reaches 6 source pixels to each side. Output column 10 is centred on
// source column 31.5 and column 90 lies equally far inside the other half, so neither is touched
// by the edge at 150.
TEST(Shrinker, KeepsFlatColourAndTransparency) {
  Picture source(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      std::uint8_t* pixel = source.row(y) + 4 * x;
      if (x < 150) {
        pixel[0] = 40, pixel[1] = 80, pixel[2] = 120, pixel[3] = 255;
      }  // the right half stays transparent
    }
  }
  const Picture shrunk = fitted(source, 100);
  ASSERT_EQ(shrunk.Width, 100);
  EXPECT_EQ(test::pixelAt(shrunk, 10, 30), (std::vector<int>{40, 80, 120, 255}));
  EXPECT_EQ(test::pixelAt(shrunk, 90, 30), (std::vector<int>{0, 0, 0, 0}));
}

TEST(Fitter, PictureThatFitsIsCopiedAsItIs) {
  Picture source(3, 2);
  source.Pixels[5] = 99;
  const Picture same = fitted(source, 1280);
  EXPECT_EQ(same.Width, 3);
  EXPECT_EQ(same.Pixels, source.Pixels);
}

// 2003 × 1201 is about 2.4 million pixels, enough for the thread. The direct shrinker is given 767
// as height because 1201 · 1280 / 2003 = 767.5 is cut.
TEST(Fitter, LargePicturesShrunkOnTheirOwnThreadComeOutTheSame) {
  // Above two million pixels, the fitter shrinks on a thread of its own.
  const int width = 2003, height = 1201;
  std::mt19937 random(11);
  Picture source(width, height);
  for (std::uint8_t& byte : source.Pixels) byte = static_cast<std::uint8_t>(random());
  // Full alpha makes any random colour a valid premultiplied one.
  for (std::size_t alpha = 3; alpha < source.Pixels.size(); alpha += 4) source.Pixels[alpha] = 255;

  Shrinker direct(width, height, 1280, 767);
  for (int y = 0; y < height; ++y) direct.addRow(source.row(y));
  EXPECT_EQ(fitted(source, 1280).Pixels, direct.finish().Pixels);

  // A picture given up half-way (its data broken off) lets its thread go.
  for (const int rows : {0, 17, height / 2}) {
    // Destroyed at the end of each round with rows still missing; a thread left waiting for them
    // would hang the test here.
    Fitter abandoned(width, height, 1280);
    for (int y = 0; y < rows; ++y) abandoned.addRow(source.row(y));
    EXPECT_FALSE(abandoned.complete());
  }
}

// Orientations 5 to 8 swap the sides, so 3 × 2 becomes 2 × 3. With 6, a quarter turn clockwise,
// the left column read upwards (4, 1) becomes the top row. The unknown value 9 leaves the picture
// as stored.
TEST(Orient, TurnsEachExifOrientationUpright) {
  // Stored 3 × 2, pixels numbered 1..6 in reading order (in the red channel).
  Picture stored(3, 2);
  for (int i = 0; i < 6; ++i) stored.Pixels[4 * i] = static_cast<std::uint8_t>(i + 1);
  const struct {
    int orientation;
    int width;
    std::vector<int> expected;  // red channel of the upright picture in reading order
  } cases[] = {
      {1, 3, {1, 2, 3, 4, 5, 6}}, {2, 3, {3, 2, 1, 6, 5, 4}}, {3, 3, {6, 5, 4, 3, 2, 1}},
      {4, 3, {4, 5, 6, 1, 2, 3}}, {5, 2, {1, 4, 2, 5, 3, 6}}, {6, 2, {4, 1, 5, 2, 6, 3}},
      {7, 2, {6, 3, 5, 2, 4, 1}}, {8, 2, {3, 6, 2, 5, 1, 4}}, {9, 3, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    const Picture upright = orient(stored, c.orientation);
    ASSERT_EQ(upright.Width, c.width) << c.orientation;
    std::vector<int> red;
    for (std::size_t i = 0; i < upright.Pixels.size(); i += 4) red.push_back(upright.Pixels[i]);
    EXPECT_EQ(red, c.expected) << c.orientation;
  }
}

}  // namespace
}  // namespace vg
