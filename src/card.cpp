// Drawing label cards with the misc-fixed 7×13 font.
#include "card.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text.h"

namespace vg {

namespace {

// Rows of 6 bits, bit 5 the leftmost column; U+0020 to U+007E, then U+FFFD.
constexpr std::uint8_t glyphs[][13] = {
#include "font7x13.inc"
};
constexpr std::size_t replacementGlyph = 0x7F - 0x20;
static_assert(std::size(glyphs) == replacementGlyph + 1);

constexpr int advance = 7;
constexpr int glyphWidth = 6;
constexpr int cellHeight = 13;
constexpr int stripHeight = 17;
constexpr int penX = 2;
constexpr int baseline = 12;
constexpr int ascent = 11;
constexpr int bandTop = 270;
constexpr int bandBottom = 450;  // exclusive

constexpr std::array<std::uint8_t, 4> navy{24, 32, 48, 255};
constexpr std::array<std::uint8_t, 4> gold{212, 175, 55, 255};

void fillRows(Picture& picture, int top, int bottom, const std::array<std::uint8_t, 4>& colour) {
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* pixel = picture.row(y);
    for (int x = 0; x < picture.Width; ++x, pixel += 4) std::copy(colour.begin(), colour.end(), pixel);
  }
}

std::size_t glyphIndex(char32_t c) {
  return c >= 0x20 && c <= 0x7E ? static_cast<std::size_t>(c - 0x20) : replacementGlyph;
}

}  // namespace

CardLayout cardLayout(std::size_t characters) {
  CardLayout layout;
  layout.stripWidth = static_cast<int>(characters) * advance + 4;
  layout.scale = std::clamp(1024 / layout.stripWidth, 4, 48);
  // Signed halves, truncated toward zero as C++ division does.
  layout.x = (cardWidth - layout.stripWidth * layout.scale) / 2;
  layout.y = (cardHeight - stripHeight * layout.scale) / 2;
  return layout;
}

Picture placeholder(std::string_view answer) {
  Picture card(cardWidth, cardHeight);
  fillRows(card, 0, cardHeight, navy);
  fillRows(card, bandTop, bandBottom, gold);

  std::string text = upper(trim(answer));
  if (text.empty()) text = "IMAGE";
  std::vector<char32_t> characters;
  for (std::size_t position = 0; position < text.size();) characters.push_back(decodeNext(text, position));
  const CardLayout layout = cardLayout(characters.size());

  // The text strip as a mask: true where a glyph is inked.
  std::vector<bool> ink(static_cast<std::size_t>(layout.stripWidth) * stripHeight);
  for (std::size_t index = 0; index < characters.size(); ++index) {
    const auto& glyph = glyphs[glyphIndex(characters[index])];
    const int left = penX + static_cast<int>(index) * advance;
    for (int row = 0; row < cellHeight; ++row) {
      for (int column = 0; column < glyphWidth; ++column) {
        if (glyph[row] & (0x20 >> column)) {
          const int y = baseline - ascent + row;
          ink[static_cast<std::size_t>(y) * layout.stripWidth + left + column] = true;
        }
      }
    }
  }

  // Nearest-neighbour enlargement placed at (x, y), clipped to the card.
  const int right = std::min(cardWidth, layout.x + layout.stripWidth * layout.scale);
  const int bottom = std::min(cardHeight, layout.y + stripHeight * layout.scale);
  for (int y = std::max(0, layout.y); y < bottom; ++y) {
    const int stripY = (y - layout.y) / layout.scale;
    std::uint8_t* pixel = card.row(y);
    for (int x = std::max(0, layout.x); x < right; ++x) {
      const int stripX = (x - layout.x) / layout.scale;
      if (ink[static_cast<std::size_t>(stripY) * layout.stripWidth + stripX]) {
        std::copy(navy.begin(), navy.end(), pixel + static_cast<std::size_t>(x) * 4);
      }
    }
  }
  return card;
}

}  // namespace vg
