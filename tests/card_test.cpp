#include "card.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "image_support.h"
#include "text.h"

namespace vg {
namespace {

const std::vector<int> navy{24, 32, 48, 255};
const std::vector<int> gold{212, 175, 55, 255};

// An answer of 200 characters in words, one of them 34 letters long.
const std::string longAnswer =
    "The quick brown fox jumps over the lazy dog while supercalifragilisticexpialidocious children sing "
    "about the rain in Spain that stays mainly in the plain and nobody knows why the sky is blue or green.";

TEST(CardLayout, ScaleLinesAndPlacement) {
  const struct {
    std::string answer;
    int scale, lineHeight;
    std::size_t lines;
    int x, y;  // of the first line
  } cases[] = {
      // Up to nine characters the strip's factor (48 to 14) is capped at
      // 13, the largest whose 13-row boxes fit the 180-row band.
      {"", 13, 13, 1, 412, 275},   // IMAGE, 455 wide
      {"x", 13, 13, 1, 594, 275},  // one letter, 91 wide
      {"Paris", 13, 13, 1, 412, 275},
      {"Madrid and", 13, 13, 1, 185, 275},          // ten characters: the strip's own factor, 13
      {std::string(30, 'H'), 4, 13, 1, 220, 334},   // from 30 characters the factor 4
      {std::string(45, 'H'), 4, 13, 1, 10, 334},    // 1260 wide, 10 from each side
      {std::string(46, 'H'), 6, 13, 2, 10, 279},    // two lines, of 30 and 16, at the larger factor 6
      {longAnswer, 3, 13, 4, 125, 277},             // four lines of up to 60 at 3; the first 49
      {"\u6771\u4EAC", 10, 16, 1, 480, 280},        // 東京: two 16-pixel glyphs
      {"Tokyo \u6771\u4EAC", 10, 16, 1, 270, 280},  // 7 × 6 + 32 pixels in one line
  };
  for (const auto& c : cases) {
    const CardLayout layout = cardLayout(cardText(c.answer));
    EXPECT_EQ(layout.Scale, c.scale) << c.answer;
    EXPECT_EQ(layout.LineHeight, c.lineHeight) << c.answer;
    ASSERT_EQ(layout.Lines.size(), c.lines) << c.answer;
    EXPECT_EQ(layout.Lines[0].X, c.x) << c.answer;
    EXPECT_EQ(layout.Lines[0].Y, c.y) << c.answer;
  }
}

TEST(CardLayout, LongAnswersWrapAtSpacesAndBreakLongWords) {
  EXPECT_EQ(cardLayout(cardText(std::string(46, 'H'))).Lines[1].Text, std::u32string(16, U'H'));
  const CardLayout layout = cardLayout(cardText(longAnswer));
  std::u32string joined;
  for (const CardLine& line : layout.Lines) {
    EXPECT_LE(line.Text.size(), 60u);
    EXPECT_FALSE(line.Text.starts_with(U" ") || line.Text.ends_with(U" "));
    joined += (joined.empty() ? U"" : U" ") + line.Text;
  }
  EXPECT_EQ(joined, cardText(longAnswer));  // nothing lost but the spaces where lines break
  EXPECT_EQ(layout.Lines[1].Text.substr(0, 34), U"SUPERCALIFRAGILISTICEXPIALIDOCIOUS");

  const std::u32string word(100, U'W');  // 100 letters: 60 and 40 at factor 3
  const CardLayout broken = cardLayout(U"A " + word);
  ASSERT_EQ(broken.Lines.size(), 3u);
  EXPECT_EQ(broken.Lines[0].Text, U"A");
  EXPECT_EQ(broken.Lines[1].Text, word.substr(0, 60));
  EXPECT_EQ(broken.Lines[2].Text, word.substr(60));

  // A no-break space joins: 40 + 1 + 10 characters are one word, broken
  // only where the line is full (30 characters at factor 6).
  const CardLayout unbroken = cardLayout(std::u32string(40, U'W') + U'\u00A0' + std::u32string(10, U'W'));
  ASSERT_EQ(unbroken.Lines.size(), 2u);
  EXPECT_EQ(unbroken.Lines[1].Text, std::u32string(10, U'W') + U'\u00A0' + std::u32string(10, U'W'));

  // No file name is this long; the band still holds what fits, and an
  // ellipsis says that the rest is left off.
  const CardLayout huge = cardLayout(std::u32string(3000, U'W'));
  EXPECT_EQ(huge.Scale, 1);
  ASSERT_EQ(huge.Lines.size(), 12u);
  EXPECT_EQ(huge.Lines.back().Text, std::u32string(180, U'W') + U"\u2026");
}

// Reads back the glyph box of character `index` of `line` from the
// card's pixels: "#" where the block is navy.
std::vector<std::string> readGlyph(const Picture& card, const CardLayout& layout, const CardLine& line,
                                   std::size_t index) {
  int x = line.X;
  for (std::size_t i = 0; i < index; ++i) x += glyphAdvance(line.Text[i]) * layout.Scale;
  std::vector<std::string> rows;
  for (int row = 0; row < layout.LineHeight; ++row) {
    std::string text;
    for (int column = 0; column < glyphAdvance(line.Text[index]); ++column) {
      const int px = x + column * layout.Scale + layout.Scale / 2,
                py = line.Y + row * layout.Scale + layout.Scale / 2;
      text += test::pixelAt(card, px, py) == navy ? '#' : '.';
    }
    rows.push_back(text);
  }
  return rows;
}

// The whole text of a card as it reads back: for every character, the
// glyph found in the pixels must be the glyph the font has for it; and
// every navy pixel in the band belongs to a glyph (none cut off), and all
// of them lie at least 5 pixels inside the band and the card's sides.
void expectReadable(const std::string& answer) {
  const Picture card = placeholder(answer);
  const CardLayout layout = cardLayout(cardText(answer));
  std::ptrdiff_t inked = 0;
  for (const CardLine& line : layout.Lines) {
    for (std::size_t index = 0; index < line.Text.size(); ++index) {
      if (glyphAdvance(line.Text[index]) == 0) continue;  // a mark, read with its letter
      // A letter's box holds its marks too (within the letter's width).
      auto expected = glyphPicture(line.Text[index], layout.LineHeight);
      for (std::size_t mark = index + 1; mark < line.Text.size() && glyphAdvance(line.Text[mark]) == 0;
           ++mark) {
        const auto over = glyphPicture(line.Text[mark], layout.LineHeight);
        for (std::size_t row = 0; row < expected.size(); ++row) {
          for (std::size_t column = 0; column < expected[row].size() && column < over[row].size(); ++column) {
            if (over[row][column] == '#') expected[row][column] = '#';
          }
        }
      }
      EXPECT_EQ(readGlyph(card, layout, line, index), expected) << answer << " at " << index;
      for (const std::string& row : expected) inked += std::count(row.begin(), row.end(), '#');
    }
  }
  std::ptrdiff_t navyInBand = 0;
  for (int y = 270; y < 450; ++y) {
    for (int x = 0; x < 1280; ++x) {
      if (test::pixelAt(card, x, y) != navy) continue;
      ++navyInBand;
      EXPECT_TRUE(y >= 275 && y < 445 && x >= 5 && x < 1275) << answer << ": ink at " << x << ", " << y;
      if (navyInBand > inked * layout.Scale * layout.Scale) return;
    }
  }
  EXPECT_EQ(navyInBand, inked * layout.Scale * layout.Scale) << answer;
  EXPECT_EQ(test::pixelAt(card, 0, 269), navy);
  EXPECT_EQ(test::pixelAt(card, 640, 270), gold);
}

TEST(CardLayout, WrappedAnswersAtTheLargestFactorThatFits) {
  // Words of five letters: the factor each length fits at, found by hand
  // from the greedy wrap (1270 ÷ 7 ÷ factor letters a line, and lines of
  // 13 rows with one between within the band's 170).
  const struct {
    std::size_t length;
    int scale;
    std::size_t lines;
  } cases[] = {
      {45, 4, 1},  // one line, as the strip gives it
      {46, 6, 2}, {60, 6, 2}, {90, 4, 3}, {135, 3, 3}, {240, 3, 4},
  };
  std::string words;
  while (words.size() < 300) words += "ABCDE ";
  for (const auto& c : cases) {
    const std::string answer = trim(words.substr(0, c.length));
    const CardLayout layout = cardLayout(cardText(answer));
    EXPECT_EQ(layout.Scale, c.scale) << c.length;
    EXPECT_EQ(layout.Lines.size(), c.lines) << c.length;
    expectReadable(answer);
  }
}

TEST(Placeholder, EveryGlyphReadsBackWholeInsideTheBand) {
  for (const std::string& answer :
       std::vector<std::string>{"x", "U2", "Paris", "Rome", "Madrid", "\u00C7", "Cura\u00E7ao",
                                "C\u00F4te d\u2019Ivoire", "\u6771\u4EAC", "\uC11C\uC6B8", longAnswer,
                                std::string(46, 'H'), "\u00C9\u00E8\u00FC \u0416 \u20AC5 \u2014 \u2026"}) {
    expectReadable(answer);
  }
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

TEST(Placeholder, SameTextSamePicture) {
  const Picture image = placeholder("image");
  EXPECT_EQ(placeholder("").Pixels, image.Pixels);
  EXPECT_EQ(placeholder(" \t\u00A0").Pixels, image.Pixels);
  EXPECT_EQ(placeholder("  Paris ").Pixels, placeholder("PARIS").Pixels);
  // A name typed on a Mac (u and a combining diaeresis) draws the card of
  // the one typed on Windows.
  EXPECT_EQ(placeholder("Zu\u0308rich").Pixels, placeholder("Z\u00FCrich").Pixels);
  // Ç has its own glyph and it shows: its card is not C's. An invalid
  // byte gets the replacement glyph.
  EXPECT_NE(placeholder("\u00C7").Pixels, placeholder("C").Pixels);
  EXPECT_EQ(placeholder("Cura\u00E7ao").Pixels, placeholder("CURA\u00C7AO").Pixels);
  EXPECT_EQ(placeholder("CURA\xFF"
                        "AO")
                .Pixels,
            placeholder("CURA\uFFFDAO").Pixels);
  EXPECT_NE(placeholder("Cura\u00E7ao").Pixels, placeholder("CURA\uFFFDAO").Pixels);
}

TEST(Placeholder, GlyphsBeyondAsciiAreTheirOwn) {
  // Lower case in, capitals out; punctuation and currency of the 7 × 13
  // font; then a character no font here spells.
  const std::string answer = "\u00E7\u00E9\u00FC\u0436\u2019\u20AC\u1200\uFFFD";
  const Picture card = placeholder(answer);
  const CardLayout layout = cardLayout(cardText(answer));
  const CardLine& line = layout.Lines.at(0);
  const std::vector<std::vector<std::string>> expected = {
      {".......", ".......", ".####..", "#....#.", "#......", "#......", "#......",  // Ç
       "#......", "#......", "#....#.", ".####..", "...#...", "..#...."},
      {".......", "...#...", "..#....", ".......", "######.", "#......", "#......",  // É: accent in
       "####...", "#......", "#......", "######.", ".......", "......."},            // rows 1 and 2
      {".......", ".#..#..", ".#..#..", ".......", "#....#.", "#....#.", "#....#.",  // Ü
       "#....#.", "#....#.", "#....#.", ".####..", ".......", "......."},
      {".......", ".......", ".#.#.#.", ".#.#.#.", ".#.#.#.", ".#.#.#.", "..###..",  // Ж
       ".#.#.#.", ".#.#.#.", ".#.#.#.", ".#.#.#.", ".......", "......."},
      {".......", "..##...", "..##...", "...#...", "..#....", ".......", ".......",  // ’
       ".......", ".......", ".......", ".......", ".......", "......."},
      {".......", ".......", "..###..", ".#...#.", ".#.....", "####...", ".#.....",  // €
       "####...", ".#.....", ".#...#.", "..###..", ".......", "......."},
  };
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(readGlyph(card, layout, line, index), expected[index]) << index;
  }
  // Ethiopic, which no font here has, is drawn as U+FFFD.
  EXPECT_EQ(readGlyph(card, layout, line, 6), readGlyph(card, layout, line, 7));
}

TEST(Placeholder, EveryScriptInTheOrderItIsRead) {
  // What each card spells from left to right: right-to-left words turned,
  // Arabic letters in their joined forms (initial, medial, final), marks
  // over their letters, digits small where they were.
  const struct {
    std::string answer;
    std::u32string seen;
  } cases[] = {
      {"Hà Nội", U"H\u00C0 N\u1ED8I"},
      {"Đà Nẵng", U"\u0110\u00C0 N\u1EB4NG"},
      {"H₂O", U"H\u2082O"},
      {"x²", U"X\u00B2"},
      {"מים", U"\u05DD\u05D9\u05DE"},                             // final mem, yod, mem
      {"مصر", U"\uFEAE\uFEBC\uFEE3"},                             // reh final, sad medial, meem initial
      {"กรุงเทพ", U"\u0E01\u0E23\u0E38\u0E07\u0E40\u0E17\u0E1E"},  // sara u under ro rua
      {"Tel Aviv תל אביב", U"TEL AVIV \u05D1\u05D9\u05D1\u05D0 \u05DC\u05EA"},
      {"Cairo مصر", U"CAIRO \uFEAE\uFEBC\uFEE3"},
      {"(مصر)", U"(\uFEAE\uFEBC\uFEE3)"},         // brackets mirrored in a right-to-left text
      {"A\u202EBC", U"ACB"},                      // an override steers, and is not drawn
      {"Go \U0001F600\uFE0F", U"GO \U0001F600"},  // an emoji, its presentation selector dropped
  };
  const auto box = glyphPicture(U'\uFFFD', 16);
  for (const auto& c : cases) {
    const CardLayout layout = cardLayout(cardText(c.answer));
    ASSERT_EQ(layout.Lines.size(), 1u) << c.answer;
    EXPECT_EQ(layout.Lines[0].Text, c.seen) << c.answer;
    for (const char32_t glyph : c.seen) {
      EXPECT_NE(glyphPicture(glyph, layout.LineHeight), glyphPicture(U'\uFFFD', layout.LineHeight))
          << c.answer << ": U+" << std::hex << static_cast<std::uint32_t>(glyph);
    }
    expectReadable(c.answer);
  }
  EXPECT_EQ(glyphAdvance(U'\u0E38'), 0);  // a mark takes no room
  EXPECT_EQ(glyphAdvance(U'\u05D0'), 8);  // Unifont's narrow glyphs are 8 wide

  // What shows nothing draws nothing: zero-width space and joiner, a
  // direction mark, variation selector 16, a soft hyphen.
  for (const std::string invisible : {"\u200B", "\u200D", "\u200E", "\uFE0F", "\u00AD", "\u2060"}) {
    EXPECT_EQ(placeholder("A" + invisible + "B").Pixels, placeholder("AB").Pixels) << invisible;
  }
}

// Every pixel of ink (anything but gold) in the band lies at least 5
// pixels inside it and the card's sides, and there is ink.
void expectInkInsideTheBand(const std::string& answer) {
  const Picture card = placeholder(answer);
  std::ptrdiff_t ink = 0;
  for (int y = 270; y < 450; ++y) {
    for (int x = 0; x < 1280; ++x) {
      if (test::pixelAt(card, x, y) == gold) continue;
      ++ink;
      if (!(y >= 275 && y < 445 && x >= 5 && x < 1275)) {
        ADD_FAILURE() << answer << ": ink at " << x << ", " << y;
        return;
      }
    }
  }
  EXPECT_GT(ink, 0) << answer;
}

TEST(Placeholder, ShapedWordsOnTheLineAndInsideTheBand) {
  // A shaped word stands on the line's baseline beside Latin capitals and
  // Chinese; the line grows to hold its marks.
  for (const std::string answer : {
           "\u0928\u0908 \u0926\u093F\u0932\u094D\u0932\u0940",  // नई दिल्ली
           "Taj Mahal \u0924\u093E\u091C \u092E\u0939\u0932",    // Taj Mahal ताज महल
           "Angkor Wat \u17A2\u1784\u17D2\u1782\u179A\u179C\u178F\u17D2\u178F",  // Angkor Wat អង្គរវត្ត
           "\u0F56\u0F7C\u0F51\u0F0B\u0F66\u0F90\u0F51 \u6771\u4EAC",        // བོད་སྐད 東京
           "\u1019\u103C\u1014\u103A\u1019\u102C",                           // မြန်မာ
           "\u0DC1\u0DCA\u200D\u0DBB\u0DD3 \u0DBD\u0D82\u0D9A\u0DCF\u0DC0",  // ශ්‍රී
                                                                             // ලංකාව
       }) {
    const CardLayout layout = cardLayout(cardText(answer));
    EXPECT_EQ(layout.Lines.size(), 1u) << answer;
    EXPECT_FALSE(cardShowsBoxes(layout)) << answer;
    expectInkInsideTheBand(answer);
  }
  // Thirty words of Hindi wrap at spaces onto lines, nothing lost but the
  // spaces where they break.
  std::string words;
  for (int i = 0; i < 30; ++i) words += "\u092D\u093E\u0930\u0924 ";  // भारत
  const CardLayout wrapped = cardLayout(cardText(words));
  EXPECT_GT(wrapped.Lines.size(), 1u);
  EXPECT_LE(wrapped.Lines.size(), 4u);
  std::u32string joined;
  for (const CardLine& line : wrapped.Lines) joined += (joined.empty() ? U"" : U" ") + line.Text;
  EXPECT_EQ(joined, cardText(words));
  expectInkInsideTheBand(words);
}

TEST(Placeholder, MalformedShapedTextStaysInsideTheBand) {
  std::string marks, joiners, stack = "\u0F40", word;
  for (int i = 0; i < 200; ++i) marks += "\u0301";
  for (int i = 0; i < 1000; ++i) joiners += "\u200D";
  for (int i = 0; i < 50; ++i) stack += "\u0F90";        // 50 letters stacked under ka
  for (int i = 0; i < 150; ++i) word += "\u0915\u094D";  // a chain of 150 half forms
  for (const std::string& answer : {
           std::string("\u093F"),          // a vowel sign with no consonant: on a dotted circle
           std::string("\u094D\u0915"),    // a virama at the start
           "\u0915" + marks,               // 200 marks over one letter
           stack,                          //
           "\u0915" + joiners + "\u0937",  // a thousand joiners inside a word
           word,                           // one word wider than the band
       }) {
    expectInkInsideTheBand(answer);
  }
  // Joiners alone show nothing.
  EXPECT_EQ(placeholder(joiners).Pixels, placeholder("").Pixels);
}

TEST(Placeholder, SymbolsAndWhatHasNoFont) {
  // Arrows, stars, hearts, a smiling face and a football come from
  // Unifont.
  for (const char32_t symbol : {U'\u2192', U'\u2605', U'\u2665', U'\u2764', U'\u263A', U'\u26BD'}) {
    EXPECT_NE(glyphPicture(symbol, 16), glyphPicture(U'\uFFFD', 16)) << static_cast<std::uint32_t>(symbol);
  }
  EXPECT_FALSE(cardShowsBoxes(cardLayout(cardText("I \u2665 NY \u2192 \u2605"))));
  expectReadable("I \u2665 NY \u2192 \u2605");
  // A letter of a script no font here has, or a private-use character, is
  // a box, and the card says so; a control character shows nothing.
  for (const std::string boxed : {"Ethiopia \u1200", "\uE000", "\u0915\u1200"}) {
    EXPECT_TRUE(cardShowsBoxes(cardLayout(cardText(boxed)))) << boxed;
  }
  EXPECT_FALSE(cardShowsBoxes(cardLayout(cardText("Paris"))));
  EXPECT_EQ(placeholder("A\x01"
                        "B")
                .Pixels,
            placeholder("AB").Pixels);
}

TEST(Placeholder, ChineseJapaneseAndKoreanFromUnifont) {
  // 東 (U+6771) in Unifont: rows 0 to 3 are 0100 0100 FFFE 0100.
  const CardLayout layout = cardLayout(U"\u6771");
  const auto east = readGlyph(placeholder("\u6771"), layout, layout.Lines.at(0), 0);
  ASSERT_EQ(east.size(), 16u);
  EXPECT_EQ(east[0], ".......#........");
  EXPECT_EQ(east[1], ".......#........");
  EXPECT_EQ(east[2], "###############.");
  EXPECT_EQ(east[3], ".......#........");
  // Kana and Hangul too, each two cells wide; a Latin letter beside them
  // stands on the same baseline.
  for (const char32_t c : {U'\u3059', U'\u30AB', U'\uD55C'}) {
    EXPECT_EQ(glyphAdvance(c), 16);
    EXPECT_NE(glyphPicture(c, 16), glyphPicture(U'\uFFFD', 16));
  }
  EXPECT_EQ(glyphPicture(U'H', 16)[13], "#....#.");  // H's last row, 10 in its own cell
  EXPECT_EQ(glyphPicture(U'H', 16)[14], ".......");
}

}  // namespace
}  // namespace vg
