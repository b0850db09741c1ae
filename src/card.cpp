// Drawing label cards. Glyphs come from the misc-fixed 7×13 font (ASCII,
// accented Latin, Greek, Cyrillic, punctuation and currency signs) and,
// for Chinese, Japanese and Korean, from GNU Unifont's 16×16 glyphs, each
// 16 pixels wide (a little more than two narrow cells, so that no stroke is
// cut) in a line 16 rows high. Right-to-left and shaped scripts, which a
// character-by-character bitmap cannot spell, get the replacement glyph.
//
// The text is enlarged as much as the band allows: by 1024 ÷ (advance + 4)
// as the strip always was (4 to 48 times), but never so much that a glyph
// box would leave the band or the card. A text too wide for one line at
// that factor is wrapped at spaces (a word longer than a line is broken)
// at the largest factor, from 13 down, at which its lines fit the band.
#include "card.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text.h"

namespace vg {

namespace {

struct Glyph {
  char32_t code;
  std::uint8_t rows[13];  // 7 bits a row, bit 6 the leftmost column
};

// The 7×13 glyphs and U+FFFD last, in ascending order of their code points.
constexpr Glyph glyphs[] = {
#include "font7x13.inc"
};
static_assert(std::is_sorted(std::begin(glyphs), std::end(glyphs),
                             [](const Glyph& a, const Glyph& b) { return a.code < b.code; }));
static_assert(std::end(glyphs)[-1].code == 0xFFFD);

struct WideRun {
  char32_t first;
  char32_t last;
  std::size_t index;
};
#include "unifont16.inc"
static_assert(sizeof wideBitmaps == wideGlyphCount * 32 + 1);

constexpr int narrowAdvance = 7;
constexpr int narrowHeight = 13;
constexpr int wideSize = 16;
// A 7×13 glyph in a 16-row line sits on the same baseline as the wide
// ones: Unifont's baseline is under row 13, the 7×13 font's under row 10.
constexpr int narrowTopInWideLine = 3;
constexpr int lineGap = 1;  // font pixels between lines

// The largest factor a wrapped text is tried at: one 13-row line of it
// fills the band's height there.
constexpr int largestWrappedScale = 13;

constexpr int bandTop = 270;
constexpr int bandHeight = 180;
// Glyph boxes keep this many card pixels from the band's edges and the
// card's sides.
constexpr int margin = 5;

constexpr std::array<std::uint8_t, 4> navy{24, 32, 48, 255};
constexpr std::array<std::uint8_t, 4> gold{212, 175, 55, 255};

void fillRows(Picture& picture, int top, int bottom, const std::array<std::uint8_t, 4>& colour) {
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* pixel = picture.row(y);
    for (int x = 0; x < picture.Width; ++x, pixel += 4) std::copy(colour.begin(), colour.end(), pixel);
  }
}

// The 7×13 glyph of `c`, or the replacement glyph for a character the font
// lacks.
const Glyph& narrowGlyph(char32_t c) {
  const Glyph* found = std::lower_bound(std::begin(glyphs), std::end(glyphs), c,
                                        [](const Glyph& glyph, char32_t code) { return glyph.code < code; });
  return found != std::end(glyphs) && found->code == c ? *found : std::end(glyphs)[-1];
}

// The 32 bytes of the 16×16 glyph of `c`, or null where Unifont's double
// width glyphs have none.
const char* wideGlyph(char32_t c) {
  const WideRun* run = std::lower_bound(std::begin(wideRuns), std::end(wideRuns), c,
                                        [](const WideRun& r, char32_t code) { return r.last < code; });
  if (run == std::end(wideRuns) || c < run->first) return nullptr;
  return wideBitmaps + (run->index + (c - run->first)) * 32;
}

// Calls `ink(column, row)` for every inked pixel of the glyph of `c` in a
// line of `lineHeight` rows.
template <typename Ink>
void forEachInked(char32_t c, int lineHeight, Ink ink) {
  if (const char* wide = wideGlyph(c)) {
    for (int row = 0; row < wideSize; ++row) {
      const unsigned bits = static_cast<unsigned>(static_cast<unsigned char>(wide[2 * row])) << 8 |
                            static_cast<unsigned char>(wide[2 * row + 1]);
      for (int column = 0; column < wideSize; ++column) {
        if (bits & (0x8000u >> column)) ink(column, row);
      }
    }
    return;
  }
  const Glyph& glyph = narrowGlyph(c);
  const int top = lineHeight == wideSize ? narrowTopInWideLine : 0;
  for (int row = 0; row < narrowHeight; ++row) {
    for (int column = 0; column < narrowAdvance; ++column) {
      if (glyph.rows[row] & (0x40 >> column)) ink(column, top + row);
    }
  }
}

int advanceOf(const std::u32string& text) {
  int width = 0;
  for (const char32_t c : text) width += glyphAdvance(c);
  return width;
}

// Where a line may break: white space, but not the no-break spaces that
// hold "10\u00A0km" or "Dr.\u00A0No" together.
bool breaksLine(char32_t c) { return isWhiteSpace(c) && c != 0xA0 && c != 0x2007 && c != 0x202F; }

// `text` wrapped into lines of at most `width` font pixels: greedily where
// lines may break, the spaces there dropped; a word wider than a line
// starts a new line and is broken where the line is full.
std::vector<std::u32string> wrap(const std::u32string& text, int width) {
  std::vector<std::u32string> lines(1);
  int used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && breaksLine(text[end])) ++end;
    const std::u32string spaces = text.substr(at, end - at);
    at = end;
    while (end < text.size() && !breaksLine(text[end])) ++end;
    const std::u32string word = text.substr(at, end - at);
    at = end;
    const int spaceWidth = advanceOf(spaces), wordWidth = advanceOf(word);
    if (lines.back().empty() || used + spaceWidth + wordWidth <= width) {
      if (!lines.back().empty()) lines.back() += spaces, used += spaceWidth;
      if (used + wordWidth <= width) {
        lines.back() += word, used += wordWidth;
        continue;
      }
    }
    if (!lines.back().empty()) lines.emplace_back(), used = 0;
    for (const char32_t c : word) {
      if (used + glyphAdvance(c) > width && !lines.back().empty()) lines.emplace_back(), used = 0;
      lines.back() += c, used += glyphAdvance(c);
    }
  }
  return lines;
}

}  // namespace

int glyphAdvance(char32_t c) { return wideGlyph(c) != nullptr ? wideSize : narrowAdvance; }

std::u32string cardText(std::string_view answer) {
  const std::string text = upper(nfc(trim(answer)));
  std::u32string characters;
  for (std::size_t position = 0; position < text.size();) characters += decodeNext(text, position);
  return characters.empty() ? U"IMAGE" : characters;
}

CardLayout cardLayout(const std::u32string& text) {
  CardLayout layout;
  layout.LineHeight = std::ranges::any_of(text, [](char32_t c) { return glyphAdvance(c) == wideSize; })
                          ? wideSize
                          : narrowHeight;
  const int stripWidth = advanceOf(text) + 4;
  const int usableWidth = cardWidth - 2 * margin, usableHeight = bandHeight - 2 * margin;
  // The text wrapped for `scale` into `lines`; true when the lines' boxes
  // fit the band's height (the wrap keeps them within its width).
  const auto fits = [&](int scale, std::vector<std::u32string>& lines) {
    lines = wrap(text, usableWidth / scale);
    const int rows = static_cast<int>(lines.size());
    return (rows * layout.LineHeight + (rows - 1) * lineGap) * scale <= usableHeight;
  };
  std::vector<std::u32string> lines;
  for (layout.Scale = std::clamp(1024 / stripWidth, 4, 48); layout.Scale > 1; --layout.Scale) {
    if (fits(layout.Scale, lines)) break;
  }
  if (lines.size() > 1) {
    // A wrapped text is not bound to the strip's factor: its lines may fit
    // the band at a larger one (two lines of a 46-character answer at 6,
    // where the strip gives 4).
    std::vector<std::u32string> larger;
    for (int scale = largestWrappedScale; scale > layout.Scale; --scale) {
      if (fits(scale, larger)) {
        layout.Scale = scale;
        lines = std::move(larger);
        break;
      }
    }
  }
  if (layout.Scale == 1) {
    // Only text far longer than any file name gets here: what the band
    // cannot hold at one card pixel a font pixel is left off, and an
    // ellipsis says so.
    lines = wrap(text, usableWidth);
    const auto rows = static_cast<std::size_t>((usableHeight + lineGap) / (layout.LineHeight + lineGap));
    if (lines.size() > rows) {
      lines.resize(rows);
      lines.back().back() = U'\u2026';
    }
  }
  const int rows = static_cast<int>(lines.size());
  const int blockHeight = (rows * layout.LineHeight + (rows - 1) * lineGap) * layout.Scale;
  const int top = bandTop + (bandHeight - blockHeight) / 2;
  for (int index = 0; index < rows; ++index) {
    std::u32string& line = lines[static_cast<std::size_t>(index)];
    const int x = (cardWidth - advanceOf(line) * layout.Scale) / 2;
    const int y = top + index * (layout.LineHeight + lineGap) * layout.Scale;
    layout.Lines.push_back({x, y, std::move(line)});
  }
  return layout;
}

std::vector<std::string> glyphPicture(char32_t c, int lineHeight) {
  std::vector<std::string> rows(static_cast<std::size_t>(lineHeight),
                                std::string(static_cast<std::size_t>(glyphAdvance(c)), '.'));
  forEachInked(c, lineHeight, [&](int column, int row) {
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = '#';
  });
  return rows;
}

Picture placeholder(std::string_view answer) {
  Picture card(cardWidth, cardHeight);
  fillRows(card, 0, cardHeight, navy);
  fillRows(card, bandTop, bandTop + bandHeight, gold);
  const CardLayout layout = cardLayout(cardText(answer));
  const int scale = layout.Scale;
  for (const CardLine& line : layout.Lines) {
    int penX = line.X;
    for (const char32_t c : line.Text) {
      // Nearest-neighbour enlargement: each inked font pixel becomes a
      // block of navy, clipped to the card.
      forEachInked(c, layout.LineHeight, [&](int column, int row) {
        const int left = penX + column * scale, topY = line.Y + row * scale;
        for (int y = std::max(0, topY); y < std::min(cardHeight, topY + scale); ++y) {
          std::uint8_t* pixel = card.row(y);
          for (int x = std::max(0, left); x < std::min(cardWidth, left + scale); ++x) {
            std::copy(navy.begin(), navy.end(), pixel + static_cast<std::size_t>(x) * 4);
          }
        }
      });
      penX += glyphAdvance(c) * scale;
    }
  }
  return card;
}

}  // namespace vg
