// Shaped words on label cards: the scripts of South and South-East Asia
// (Devanagari, Bengali, Gurmukhi, Gujarati, Oriya, Tamil, Telugu, Kannada,
// Malayalam, Sinhala, Lao, Tibetan, Myanmar, Khmer), whose letters join
// into conjuncts, take vowel signs written before them and stack marks,
// so that they cannot be drawn a character at a time. Their words are
// shaped with HarfBuzz over a Noto font for each script, carried in the
// program, and drawn from the fonts' outlines with FreeType.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

namespace vg {

// True for a character of one of the shaped scripts.
bool isShapedLetter(char32_t c);

// True for the zero-width non-joiner and joiner, which steer how the
// letters beside them are shaped.
inline bool isJoiner(char32_t c) { return c == 0x200C || c == 0x200D; }

// True for a character that belongs to the shaped word it follows: a
// combining mark, a zero-width joiner or non-joiner, a danda.
bool continuesShapedWord(char32_t c);

// How many characters from `at` are one shaped stretch: a shaped letter
// (or a joiner before one) and what continues it; 0 when `text[at]` does
// not start one.
std::size_t shapedStretch(std::u32string_view text, std::size_t at);

// One glyph of a shaped stretch: which font and glyph, the character it
// was shaped from (an index into the stretch), its origin in em from the
// stretch's start on its baseline, y upwards, and how far it moves the pen.
struct ShapedGlyph {
  std::size_t Font = 0;
  std::uint32_t Glyph = 0;
  std::uint32_t Cluster = 0;
  double X = 0;
  double Y = 0;
  double Advance = 0;
};

// A shaped stretch, in em: its glyphs in the order they are drawn, how
// far it moves the pen, and the box its ink covers (Top above the
// baseline and Bottom below it as positive distances; Left may be
// negative, Right beyond the advance).
struct ShapedText {
  std::vector<ShapedGlyph> Glyphs;
  double Advance = 0;
  double Left = 0;
  double Right = 0;
  double Top = 0;
  double Bottom = 0;
  // A glyph is the font's missing-glyph box: a character the font lacks.
  bool Missing = false;
};

// `text` shaped left to right, each run of one script with its own font
// and language; a character of no script of its own goes with the script
// before it (after it, at the start).
ShapedText shapeText(std::u32string_view text);

// Where ink may go: the rectangle from (Left, Top) to (Right, Bottom),
// the upper bounds exclusive.
struct ClipBox {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// Draws `shaped` onto `picture` in `colour`, anti-aliased, at `pixelsPerEm`
// with its start on the baseline at (x, baseline), blending with what is
// there; nothing outside `clip`.
void drawShaped(Picture& picture, const ShapedText& shaped, double x, double baseline, double pixelsPerEm,
                const std::array<std::uint8_t, 4>& colour, const ClipBox& clip);

// The fonts, for a check of their shaping against HarfBuzz's own: how
// many, and the bytes of one as a font file, with its script and language.
struct ScriptFontFile {
  std::string_view Script;    // ISO 15924, as "Deva"
  std::string_view Language;  // as "hi"
  std::string_view Bytes;
};
std::size_t scriptFontCount();
ScriptFontFile scriptFontFile(std::size_t font);

}  // namespace vg
