// Drawing label cards. Glyphs come from the misc-fixed 7×13 font (ASCII,
// accented Latin, Greek, Cyrillic, punctuation and currency signs) and,
// where it has none, from GNU Unifont: Chinese, Japanese, Korean and
// emoji 16 pixels wide (a little more than two narrow cells, so that no
// stroke is cut), Vietnamese, Greek with its accents, small digits,
// Hebrew, Arabic, Thai, arrows and symbols 8 or 16 wide, in a line 16 rows
// high. A line is laid out by the Unicode bidirectional algorithm and
// Arabic letters are joined (GNU FriBidi); a combining mark is drawn over
// its letter. Words of the scripts that must be shaped (Devanagari, Tamil,
// Khmer and the rest; see shaping.h) are shaped whole and drawn smooth at
// the card's size, their em shapedEm font pixels, on the line's baseline;
// the line then grows to hold their marks.
//
// The text is enlarged as much as the band allows: by 1024 ÷ (advance + 4)
// as the strip always was (4 to 48 times), but never so much that a glyph
// box would leave the band or the card. A text too wide for one line at
// that factor is wrapped at spaces (a word longer than a line is broken)
// at the largest factor, from 13 down, at which its lines fit the band.
#include "card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include <fribidi.h>

#include "shaping.h"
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

struct UnifontRun {
  char32_t first;
  char32_t last;
  std::size_t offset;  // of the first glyph's bytes in unifontBitmaps
  int width;           // 8 or 16 columns
};
#include "unifont16.inc"
static_assert(sizeof unifontBitmaps == unifontBytes + 1);
static_assert(std::is_sorted(std::begin(combiningMarks), std::end(combiningMarks)));

constexpr int narrowAdvance = 7;
constexpr int narrowHeight = 13;
constexpr int wideSize = 16;
// Rows above the baseline: the 7×13 font's is under its row 10,
// Unifont's under its row 13; both reach 2 rows below it.
constexpr int narrowAscent = 11;
constexpr int wideAscent = 14;
constexpr int descent = 2;
constexpr int lineGap = 1;  // font pixels between lines
// A shaped word's em in font pixels: its letters' bodies (the headline of
// Devanagari, the height of a Tamil letter) stand about as tall as the
// 7×13 font's capitals, as Noto draws them beside its Latin.
constexpr int shapedEm = 13;
constexpr int shapedSpace = 4;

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

// A Unifont glyph: its rows' bytes and its width.
struct UnifontGlyph {
  const char* Bits;
  int Width;  // 8 or 16
};

// The Unifont glyph of `c`, or nothing where the table has none.
std::optional<UnifontGlyph> unifontGlyph(char32_t c) {
  const UnifontRun* run = std::lower_bound(std::begin(unifontRuns), std::end(unifontRuns), c,
                                           [](const UnifontRun& r, char32_t code) { return r.last < code; });
  if (run == std::end(unifontRuns) || c < run->first) return std::nullopt;
  const std::size_t bytes = static_cast<std::size_t>(run->width) * 2;
  return UnifontGlyph{unifontBitmaps + run->offset + (c - run->first) * bytes, run->width};
}

// True when the 7×13 font has a glyph of its own for `c`.
bool hasNarrowGlyph(char32_t c) { return narrowGlyph(c).code == c; }

// Where the glyph of `c` comes from: a double-width Unifont glyph first,
// then the 7×13 font, then Unifont's narrow glyphs; nothing for the
// replacement glyph.
std::optional<UnifontGlyph> drawnFromUnifont(char32_t c) {
  const auto unifont = unifontGlyph(c);
  if (unifont && (unifont->Width == wideSize || !hasNarrowGlyph(c))) return unifont;
  return std::nullopt;
}

// True for the characters that steer the order of right-to-left text:
// direction marks, embeddings, overrides and isolates. They are handed to
// the bidirectional algorithm and never drawn.
bool isBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// True for a mark drawn over the character before it (an accent, a Thai
// vowel or tone, Hebrew or Arabic points): it takes no room of its own.
bool isCombining(char32_t c) {
  return std::binary_search(std::begin(combiningMarks), std::end(combiningMarks), c) && !hasNarrowGlyph(c);
}

// Calls `ink(column, row)` for every inked pixel of the glyph of `c` in a
// line whose baseline is `ascent` rows below its top.
template <typename Ink>
void forEachInked(char32_t c, int ascent, Ink ink) {
  if (const auto unifont = drawnFromUnifont(c)) {
    const int top = ascent - wideAscent;
    const int bytesPerRow = unifont->Width / 8;
    for (int row = 0; row < wideSize; ++row) {
      for (int column = 0; column < unifont->Width; ++column) {
        const auto byte = static_cast<unsigned char>(unifont->Bits[row * bytesPerRow + column / 8]);
        if (byte & (0x80u >> (column % 8))) ink(column, top + row);
      }
    }
    return;
  }
  const Glyph& glyph = narrowGlyph(c);
  const int top = ascent - narrowAscent;
  for (int row = 0; row < narrowHeight; ++row) {
    for (int column = 0; column < narrowAdvance; ++column) {
      if (glyph.rows[row] & (0x40 >> column)) ink(column, top + row);
    }
  }
}

// The direction of the whole text: that of its first letter of a strong
// direction, left to right when it has none.
FriBidiParType textDirection(const std::u32string& text) {
  const std::vector<FriBidiChar> characters(text.begin(), text.end());
  std::vector<FriBidiCharType> types(characters.size());
  const auto length = static_cast<FriBidiStrIndex>(characters.size());
  fribidi_get_bidi_types(characters.data(), length, types.data());
  return fribidi_get_par_direction(types.data(), length) == FRIBIDI_PAR_RTL ? FRIBIDI_PAR_RTL
                                                                            : FRIBIDI_PAR_LTR;
}

// One line of the text, in logical order, as it is seen in a text of
// `direction`: laid out by the Unicode bidirectional algorithm (right-to-
// left runs turned, their brackets mirrored), Arabic letters in the joined
// forms of their place in the word; the controls that steered it and the
// fillers the joining leaves are gone.
std::u32string visualLine(const std::u32string& line, FriBidiParType direction) {
  std::vector<FriBidiChar> characters(line.begin(), line.end());
  std::vector<FriBidiChar> visual(characters.size() + 1);
  FriBidiParType base = direction;
  std::u32string seen;
  if (!characters.empty() &&
      fribidi_log2vis(characters.data(), static_cast<FriBidiStrIndex>(characters.size()), &base,
                      visual.data(), nullptr, nullptr, nullptr) != 0) {
    for (std::size_t index = 0; index < characters.size(); ++index)
      seen += static_cast<char32_t>(visual[index]);
  } else {
    seen = line;
  }
  // Joiners are left only where they steer a shaped word.
  std::erase_if(seen, [](char32_t c) { return isBidiControl(c) || (isDefaultIgnorable(c) && !isJoiner(c)); });
  return seen;
}

// How far the character at `at` moves the pen in font pixels: a space
// between two shaped words as far as the shaped fonts' own space (a
// quarter em), not the 7×13 font's, which would look like two.
int advanceAt(const std::u32string& text, std::size_t at) {
  if (text[at] != U' ' || at + 1 >= text.size() || shapedStretch(text, at + 1) == 0)
    return glyphAdvance(text[at]);
  std::size_t before = at;
  while (before > 0 && continuesShapedWord(text[before - 1]) && !isShapedLetter(text[before - 1])) --before;
  return before > 0 && isShapedLetter(text[before - 1]) ? shapedSpace : glyphAdvance(text[at]);
}

// How far a shaped stretch moves the pen in font pixels: its advance, and
// its ink where that reaches beyond it on either side.
int shapedWidth(const ShapedText& shaped) {
  return static_cast<int>(std::ceil((shaped.Right - std::min(0.0, shaped.Left)) * shapedEm - 1e-9));
}

// Where a shaped stretch's pen starts within its width, in font pixels.
double shapedStart(const ShapedText& shaped) { return -std::min(0.0, shaped.Left) * shapedEm; }

// Walks a laid-out line from left to right: `stretch(shaped)` for each of
// its shaped stretches, `character(at)` for every other character.
template <typename Stretch, typename Character>
void forEachPart(const CardLine& line, Stretch stretch, Character character) {
  auto shaped = line.Shaped.begin();
  for (std::size_t at = 0; at < line.Text.size();) {
    if (const std::size_t length = shapedStretch(line.Text, at)) {
      stretch(*shaped++);
      at += length;
    } else {
      character(at++);
    }
  }
}

// The width of a laid-out line in font pixels.
int advanceOf(const CardLine& line) {
  int width = 0;
  forEachPart(
      line, [&](const ShapedText& shaped) { width += shapedWidth(shaped); },
      [&](std::size_t at) { width += advanceAt(line.Text, at); });
  return width;
}

// A piece of text a line is never broken within, and its width in font
// pixels: a character, or a cluster of a shaped stretch (a syllable, with
// its marks), which takes the ink the stretch has beyond its advance.
struct Piece {
  std::u32string Text;
  double Width = 0;
};

// A text in pieces, and how far above and below the baseline its shaped
// stretches' ink reaches, in font pixels.
struct MeasuredText {
  std::vector<Piece> Pieces;
  int Top = 0;
  int Bottom = 0;
};

MeasuredText measured(const std::u32string& text) {
  MeasuredText measures;
  std::vector<Piece>& pieces = measures.Pieces;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = shapedStretch(text, at);
    if (length == 0) {
      pieces.push_back({std::u32string(1, text[at]), static_cast<double>(advanceAt(text, at))});
      ++at;
      continue;
    }
    const std::u32string_view stretch = std::u32string_view(text).substr(at, length);
    const ShapedText shaped = shapeText(stretch);
    // Clusters run left to right in a left-to-right stretch: each starts
    // where the next glyph's cluster is new.
    std::vector<std::uint32_t> starts;
    for (const ShapedGlyph& glyph : shaped.Glyphs)
      if (starts.empty() || glyph.Cluster > starts.back()) starts.push_back(glyph.Cluster);
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    const std::size_t first = pieces.size();
    for (std::size_t index = 0; index < starts.size(); ++index) {
      const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : length;
      pieces.push_back({std::u32string(stretch.substr(starts[index], end - starts[index])), 0});
    }
    for (const ShapedGlyph& glyph : shaped.Glyphs) {
      const auto cluster = static_cast<std::size_t>(
          std::upper_bound(starts.begin(), starts.end(), glyph.Cluster) - starts.begin() - 1);
      pieces[first + cluster].Width += glyph.Advance * shapedEm;
    }
    pieces[first].Width += shapedStart(shaped);
    pieces.back().Width += (shaped.Right - shaped.Advance) * shapedEm;
    measures.Top = std::max(measures.Top, static_cast<int>(std::ceil(shaped.Top * shapedEm)));
    measures.Bottom = std::max(measures.Bottom, static_cast<int>(std::ceil(shaped.Bottom * shapedEm)));
    at += length;
  }
  return measures;
}

// Where a line may break: white space, but not the no-break spaces that
// hold "10\u00A0km" or "Dr.\u00A0No" together.
bool breaksLine(char32_t c) { return isWhiteSpace(c) && c != 0xA0 && c != 0x2007 && c != 0x202F; }

bool breaksLine(const Piece& piece) { return piece.Text.size() == 1 && breaksLine(piece.Text[0]); }

// The text of `pieces` wrapped into lines of at most `width` font pixels:
// greedily where lines may break, the spaces there dropped; a word wider
// than a line starts a new line and is broken where the line is full.
std::vector<std::u32string> wrap(const std::vector<Piece>& pieces, int width) {
  std::vector<std::u32string> lines(1);
  double used = 0;
  std::size_t at = 0;
  // The text and width of the pieces from `at` while `breaks` says so.
  const auto take = [&](bool breaks, std::size_t& end) {
    std::pair<std::u32string, double> taken;
    for (end = at; end < pieces.size() && breaksLine(pieces[end]) == breaks; ++end) {
      taken.first += pieces[end].Text;
      taken.second += pieces[end].Width;
    }
    return taken;
  };
  while (at < pieces.size()) {
    std::size_t end = at;
    const auto [spaces, spaceWidth] = take(true, end);
    at = end;
    const auto [word, wordWidth] = take(false, end);
    const std::size_t wordStart = at;
    at = end;
    if (lines.back().empty() || used + spaceWidth + wordWidth <= width) {
      if (!lines.back().empty()) lines.back() += spaces, used += spaceWidth;
      if (used + wordWidth <= width) {
        lines.back() += word, used += wordWidth;
        continue;
      }
    }
    if (!lines.back().empty()) lines.emplace_back(), used = 0;
    for (std::size_t index = wordStart; index < end; ++index) {
      const Piece& piece = pieces[index];
      if (used + piece.Width > width && !lines.back().empty()) lines.emplace_back(), used = 0;
      lines.back() += piece.Text, used += piece.Width;
    }
  }
  return lines;
}

}  // namespace

int glyphAdvance(char32_t c) {
  if (isCombining(c) || isBidiControl(c)) return 0;
  const auto unifont = drawnFromUnifont(c);
  return unifont ? unifont->Width : narrowAdvance;
}

std::u32string cardText(std::string_view answer) {
  const std::string text = upper(nfc(trim(answer)));
  std::u32string decoded;
  for (std::size_t position = 0; position < text.size();) decoded += decodeNext(text, position);
  std::u32string characters;
  for (std::size_t index = 0; index < decoded.size(); ++index) {
    const char32_t c = decoded[index];
    // What shows nothing (a zero-width space, a variation selector, a soft
    // hyphen, a control character) draws nothing; a direction mark only
    // steers the order, and a joiner only the shaping of the word it is in.
    const bool steersShaping =
        isJoiner(c) && ((index > 0 && isShapedLetter(decoded[index - 1])) ||
                        (index + 1 < decoded.size() && isShapedLetter(decoded[index + 1])));
    const bool control = (c < 0x20 || (c >= 0x7F && c < 0xA0)) && !isWhiteSpace(c);
    if (isBidiControl(c) || steersShaping || (!isDefaultIgnorable(c) && !control)) characters += c;
  }
  while (!characters.empty() && isWhiteSpace(characters.back())) characters.pop_back();
  while (!characters.empty() && isWhiteSpace(characters.front())) characters.erase(0, 1);
  return characters.empty() ? U"IMAGE" : characters;
}

CardLayout cardLayout(const std::u32string& text) {
  CardLayout layout;
  const bool wide = std::ranges::any_of(text, [](char32_t c) { return drawnFromUnifont(c).has_value(); });
  const MeasuredText measures = measured(text);
  const std::vector<Piece>& pieces = measures.Pieces;
  // Shaped words' marks reach higher and lower than the bitmap fonts'
  // glyphs: the line grows to hold them all.
  layout.Ascent = std::max(wide ? wideAscent : narrowAscent, measures.Top);
  layout.LineHeight = layout.Ascent + std::max(descent, measures.Bottom);
  double advance = 0;
  for (const Piece& piece : pieces) advance += piece.Width;
  const int stripWidth = static_cast<int>(std::ceil(advance - 1e-9)) + 4;
  const int usableWidth = cardWidth - 2 * margin, usableHeight = bandHeight - 2 * margin;
  // The text wrapped for `scale` into `lines`; true when the lines' boxes
  // fit the band's height (the wrap keeps them within its width).
  const auto fits = [&](int scale, std::vector<std::u32string>& lines) {
    lines = wrap(pieces, usableWidth / scale);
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
    lines = wrap(pieces, usableWidth);
    // (At least one line: a stack of marks may be taller than the band,
    // and is cut where the band ends.)
    const auto rows = std::max<std::size_t>(
        1, static_cast<std::size_t>((usableHeight + lineGap) / (layout.LineHeight + lineGap)));
    if (lines.size() > rows) {
      lines.resize(rows);
      lines.back().back() = U'\u2026';
    }
  }
  const int rows = static_cast<int>(lines.size());
  const int blockHeight = (rows * layout.LineHeight + (rows - 1) * lineGap) * layout.Scale;
  const int top = bandTop + (bandHeight - blockHeight) / 2;
  const FriBidiParType direction = textDirection(text);
  for (int index = 0; index < rows; ++index) {
    CardLine line;
    line.Text = visualLine(lines[static_cast<std::size_t>(index)], direction);
    for (std::size_t at = 0; at < line.Text.size();) {
      const std::size_t length = shapedStretch(line.Text, at);
      if (length > 0) line.Shaped.push_back(shapeText(std::u32string_view(line.Text).substr(at, length)));
      at += std::max<std::size_t>(length, 1);
    }
    line.X = (cardWidth - advanceOf(line) * layout.Scale) / 2;
    line.Y = top + index * (layout.LineHeight + lineGap) * layout.Scale;
    layout.Lines.push_back(std::move(line));
  }
  return layout;
}

bool cardShowsBoxes(const CardLayout& layout) {
  return std::ranges::any_of(layout.Lines, [](const CardLine& line) {
    bool boxes = false;
    forEachPart(
        line, [&](const ShapedText& shaped) { boxes = boxes || shaped.Missing; },
        [&](std::size_t at) {
          const char32_t c = line.Text[at];
          boxes = boxes || c == replacementCharacter ||
                  (!drawnFromUnifont(c) && !hasNarrowGlyph(c) && !isCombining(c) && !isBidiControl(c));
        });
    return boxes;
  });
}

bool cardShowsBoxes(std::string_view answer) { return cardShowsBoxes(cardLayout(cardText(answer))); }

std::vector<std::string> glyphPicture(char32_t c, int lineHeight) {
  const auto unifont = drawnFromUnifont(c);
  const int width = unifont ? unifont->Width : narrowAdvance;
  std::vector<std::string> rows(static_cast<std::size_t>(lineHeight),
                                std::string(static_cast<std::size_t>(width), '.'));
  forEachInked(c, lineHeight - descent, [&](int column, int row) {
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
  // Where every glyph box may go.
  const ClipBox inside{margin, bandTop + margin, cardWidth - margin, bandTop + bandHeight - margin};
  for (const CardLine& line : layout.Lines) {
    int penX = line.X;
    // Where the last spacing glyph began and how wide it is: a combining
    // mark is drawn over it, within its box.
    int baseX = line.X, baseWidth = 0;
    const auto stretch = [&](const ShapedText& shaped) {
      drawShaped(card, shaped, penX + shapedStart(shaped) * scale, line.Y + layout.Ascent * scale,
                 shapedEm * scale, navy, inside);
      penX += shapedWidth(shaped) * scale;
    };
    forEachPart(line, stretch, [&](std::size_t at) {
      const char32_t c = line.Text[at];
      const bool mark = isCombining(c);
      if (!mark) baseX = penX, baseWidth = glyphAdvance(c);
      const int left0 = mark ? baseX : penX;
      // Nearest-neighbour enlargement: each inked font pixel becomes a
      // block of navy, clipped to where glyph boxes may go (which only
      // marks stacked higher than the band reach beyond).
      forEachInked(c, layout.Ascent, [&](int column, int row) {
        if (mark && column >= baseWidth) return;
        const int left = left0 + column * scale, topY = line.Y + row * scale;
        for (int y = std::max(inside.Top, topY); y < std::min(inside.Bottom, topY + scale); ++y) {
          std::uint8_t* pixel = card.row(y);
          for (int x = std::max(inside.Left, left); x < std::min(inside.Right, left + scale); ++x) {
            std::copy(navy.begin(), navy.end(), pixel + static_cast<std::size_t>(x) * 4);
          }
        }
      });
      penX += advanceAt(line.Text, at) * scale;
    });
  }
  return card;
}

}  // namespace vg
