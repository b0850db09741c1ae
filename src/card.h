// Label cards: the 1280×720 picture a question gets when no photo was
// found, the answer in enlarged bitmap capitals across a gold band on a
// dark navy ground, every glyph whole inside the band.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "picture.h"
#include "shaping.h"

namespace vg {

inline constexpr int cardWidth = 1280;
inline constexpr int cardHeight = 720;

// The label card for `answer`. The same answer always gives the same
// picture.
Picture placeholder(std::string_view answer);

// What a card spells for `answer`, in logical order: in Unicode NFC,
// trimmed, in simple upper case, without the characters that show nothing
// (but those that steer the order of right-to-left text, and the joiners
// within a shaped word); "IMAGE" when that leaves nothing.
std::u32string cardText(std::string_view answer);

// One line of a card: the top left of its first glyph box in card pixels,
// its text, and its shaped stretches (see shapedStretch) shaped, in the
// order they come in Text.
struct CardLine {
  int X = 0;
  int Y = 0;
  std::u32string Text;
  std::vector<ShapedText> Shaped;
};

// Where a card's text lands: each font pixel becomes a Scale × Scale block;
// each line's boxes are LineHeight font pixels high (13, or 16 when the
// text holds a glyph of Unifont's, or what its shaped words' marks need),
// the baseline Ascent below their top. Each line's Text is in the order
// it is seen, left to right, Arabic letters in their joined forms.
struct CardLayout {
  int Scale = 0;
  int LineHeight = 0;
  int Ascent = 0;
  std::vector<CardLine> Lines;
};
CardLayout cardLayout(const std::u32string& text);

// True when a card laid out so draws a replacement box: a character that
// neither the bitmap fonts nor a shaped script's font has.
bool cardShowsBoxes(const CardLayout& layout);
// The same of the card of `answer`.
bool cardShowsBoxes(std::string_view answer);

// How far a character moves the pen, in font pixels: 7 for a glyph of the
// 7×13 font, 8 or 16 for one of Unifont's, none for a mark drawn over the
// letter before it or a character that steers the order.
int glyphAdvance(char32_t c);

// The glyph that a card draws for `c` (its own, or the replacement glyph),
// as its box within a line of `lineHeight` rows, 13 or 16 (a mark's box is the width
// it is drawn in, over its letter): one text a row, "#" where it is inked
// and "." elsewhere.
std::vector<std::string> glyphPicture(char32_t c, int lineHeight);

}  // namespace vg
