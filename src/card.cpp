// Drawing label cards with the misc-fixed 7×13 font. Beyond ASCII it draws
// the font's own accented Latin, Greek and Cyrillic letters, so that a card
// spells CURAÇAO or ZÜRICH as they are; only characters the font lacks get
// the replacement glyph.
#include "card.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text.h"

namespace vg {

namespace {

struct Glyph {
  char32_t code;
  std::uint8_t rows[13];  // 7 bits a row, bit 6 the leftmost column
};

// Printable ASCII, the accented Latin, Greek and Cyrillic letters the font
// has, and U+FFFD last, in ascending order of their code points.
constexpr Glyph glyphs[] = {
#include "font7x13.inc"
};
static_assert(std::is_sorted(std::begin(glyphs), std::end(glyphs),
                             [](const Glyph& a, const Glyph& b) { return a.code < b.code; }));
static_assert(std::end(glyphs)[-1].code == 0xFFFD);

constexpr int advance = 7;
// ASCII glyphs leave the seventh column of their cell empty, as the gap
// between letters; a few wide accented and Cyrillic ones fill it.
constexpr int glyphWidth = 7;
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

// The glyph of `c`, or the replacement glyph for a character the font lacks.
const Glyph& glyphOf(char32_t c) {
  const Glyph* found = std::lower_bound(std::begin(glyphs), std::end(glyphs), c,
                                        [](const Glyph& glyph, char32_t code) { return glyph.code < code; });
  return found != std::end(glyphs) && found->code == c ? *found : std::end(glyphs)[-1];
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
    const Glyph& glyph = glyphOf(characters[index]);
    const int left = penX + static_cast<int>(index) * advance;
    for (int row = 0; row < cellHeight; ++row) {
      for (int column = 0; column < glyphWidth; ++column) {
        if (glyph.rows[row] & (0x40 >> column)) {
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
