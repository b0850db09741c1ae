#include "card.h"

#include <gtest/gtest.h>

#include "image_support.h"

namespace vg {
namespace {

const std::vector<int> navy{24, 32, 48, 255};
const std::vector<int> gold{212, 175, 55, 255};

TEST(CardLayout, StripScaleAndPlacement) {
  const struct {
    std::size_t characters;
    int stripWidth, scale, x, y;
  } cases[] = {
      {5, 39, 26, 133, 139},  {1, 11, 48, 376, -48},  {8, 60, 17, 130, 215},
      {9, 67, 15, 137, 232},  {30, 214, 4, 212, 326}, {45, 319, 4, 2, 326},
      {46, 326, 4, -12, 326}, {50, 354, 4, -68, 326}, {7, 53, 19, 136, 198},
  };
  for (const auto& c : cases) {
    const CardLayout layout = cardLayout(c.characters);
    EXPECT_EQ(layout.stripWidth, c.stripWidth) << c.characters;
    EXPECT_EQ(layout.scale, c.scale) << c.characters;
    EXPECT_EQ(layout.x, c.x) << c.characters;
    EXPECT_EQ(layout.y, c.y) << c.characters;
  }
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  bool operator==(const Box&) const = default;
};

// The box around the text pixels that show: navy pixels inside the band.
Box visibleInk(const Picture& card) {
  Box box;
  for (int y = 270; y < 450; ++y) {
    for (int x = 0; x < card.Width; ++x) {
      if (test::pixelAt(card, x, y) != navy) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(Placeholder, GroundAndBand) {
  const Picture card = placeholder("Paris");
  ASSERT_EQ(card.Width, 1280);
  ASSERT_EQ(card.Height, 720);
  EXPECT_EQ(test::pixelAt(card, 0, 0), navy);
  EXPECT_EQ(test::pixelAt(card, 1279, 269), navy);
  EXPECT_EQ(test::pixelAt(card, 0, 270), gold);
  EXPECT_EQ(test::pixelAt(card, 1279, 449), gold);
  EXPECT_EQ(test::pixelAt(card, 0, 450), navy);
  EXPECT_EQ(test::pixelAt(card, 1279, 719), navy);
}

TEST(Placeholder, TextLandsWhereTheLayoutSays) {
  // "H" is inked in the first and last glyph columns and in cell rows 2 to
  // 10, so its box shows the cells' edges exactly.
  const struct {
    std::string answer;
    Box box;
  } cases[] = {
      {"h", {376 + 2 * 48, 270, 376 + 8 * 48 - 1, 449}},           // capitals rows 96 to 527
      {"HHHHH", {133 + 2 * 26, 270, 133 + 36 * 26 - 1, 449}},      // rows 217 to 450: clipped by the band
      {"HHHHHHHH", {130 + 2 * 17, 270, 130 + 57 * 17 - 1, 418}},   // rows 266 to 418
      {"HHHHHHHHH", {137 + 2 * 15, 277, 137 + 64 * 15 - 1, 411}},  // all inside the band
      {std::string(45, 'H'), {10, 338, 2 + 316 * 4 - 1, 373}},
      {std::string(46, 'H'), {0, 338, 1279, 373}},  // 12 columns lost each side
      {std::string(50, 'H'), {0, 338, 1279, 373}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visibleInk(placeholder(c.answer)), c.box) << c.answer.size() << " characters";
  }
}

TEST(Placeholder, SameTextSamePicture) {
  const Picture image = placeholder("image");
  EXPECT_EQ(placeholder("").Pixels, image.Pixels);
  EXPECT_EQ(placeholder(" \t\u00A0").Pixels, image.Pixels);
  EXPECT_EQ(placeholder("  Paris ").Pixels, placeholder("PARIS").Pixels);
  // Ç has its own glyph; an invalid byte gets the replacement glyph. The
  // strip counts characters, not bytes.
  const Picture curacao = placeholder("Cura\u00E7ao");
  EXPECT_EQ(curacao.Pixels, placeholder("CURA\u00C7AO").Pixels);
  EXPECT_EQ(placeholder("CURA\xFF"
                        "AO")
                .Pixels,
            placeholder("CURA\uFFFDAO").Pixels);
  EXPECT_NE(curacao.Pixels, placeholder("CURA\uFFFDAO").Pixels);
  EXPECT_NE(curacao.Pixels, placeholder("CURACAO").Pixels);
  EXPECT_EQ(visibleInk(curacao).left, visibleInk(placeholder("CURACAO")).left);
}

// The 7 × 13 cell of character `index` of a 30-character card (enlarged 4
// times at (212, 326), all inside the band), read back from its pixels.
std::vector<std::string> cellOf(const Picture& card, int index) {
  std::vector<std::string> rows;
  for (int row = 0; row < 13; ++row) {
    std::string line;
    for (int column = 0; column < 7; ++column) {
      const int x = 212 + 4 * (2 + 7 * index + column) + 1, y = 326 + 4 * (1 + row) + 1;
      line += test::pixelAt(card, x, y) == navy ? '#' : '.';
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(Placeholder, LettersBeyondAsciiHaveTheirOwnGlyphs) {
  // Lower case in, capitals out; then a character the font lacks.
  const Picture card = placeholder("\u00E7\u00E9\u00FC\u0436\u4E2D\uFFFD" + std::string(24, '-'));
  const std::vector<std::vector<std::string>> expected = {
      {".......", ".......", ".####..", "#....#.", "#......", "#......", "#......",  // Ç
       "#......", "#......", "#....#.", ".####..", "...#...", "..#...."},
      {".......", "...#...", "..#....", ".......", "######.", "#......", "#......",  // É: accent in
       "####...", "#......", "#......", "######.", ".......", "......."},            // rows 1 and 2
      {".......", ".#..#..", ".#..#..", ".......", "#....#.", "#....#.", "#....#.",  // Ü
       "#....#.", "#....#.", "#....#.", ".####..", ".......", "......."},
      {".......", ".......", ".#.#.#.", ".#.#.#.", ".#.#.#.", ".#.#.#.", "..###..",  // Ж
       ".#.#.#.", ".#.#.#.", ".#.#.#.", ".#.#.#.", ".......", "......."},
  };
  for (int index = 0; index < 4; ++index) EXPECT_EQ(cellOf(card, index), expected[index]) << index;
  EXPECT_EQ(cellOf(card, 4), cellOf(card, 5));  // 中 is drawn as U+FFFD
  EXPECT_NE(cellOf(card, 4), expected[0]);
}

}  // namespace
}  // namespace vg
