#include "text.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceFromBothEnds) {
  const struct {
    std::string input, expected;
  } cases[] = {
      {"  Paris\t\r\n", "Paris"},
      {"\u00A0\u2003Rome\u3000", "Rome"},        // no-break, em and ideographic spaces
      {"\u2028Oslo\u0085", "Oslo"},              // line separator, next line
      {"  New  York ", "New  York"},             // inner space stays
      {"\u200BBern\u200B", "\u200BBern\u200B"},  // zero-width space is not white space
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(Text, InvalidBytesAreKeptAndStopTrimming) {
  EXPECT_EQ(trim(" \xFF a \xC3 "), "\xFF a \xC3");
  EXPECT_EQ(lower("AB\xFF\xC3(C"), "ab\xFF\xC3(c");
  EXPECT_EQ(upper("\xED\xA0\x80x"), "\xED\xA0\x80X");  // an encoded surrogate is three bad bytes
  EXPECT_EQ(countCharacters("a\xFF\xFE"), 3u);
  EXPECT_FALSE(isValidUTF8("a\xC0\xAF"));  // overlong "/"
  EXPECT_TRUE(isValidUTF8("Cura\u00E7ao \uFFFD"));
}

TEST(Text, SimpleCaseMappingPerCharacter) {
  EXPECT_EQ(lower("\u00C9COLE POK\u00C9MON \u0130"), "\u00E9cole pok\u00E9mon i");  // İ maps to i
  EXPECT_EQ(upper("stra\u00DFe \u00E7a"), "STRA\u00DFE \u00C7A");  // ß has no simple upper case
  EXPECT_EQ(upper("\u01C6"), "\u01C4");                            // ǆ to Ǆ
}

TEST(Text, LetterAndDigitCategories) {
  EXPECT_TRUE(isLetter(U'a'));
  EXPECT_TRUE(isLetter(U'\u00E9'));
  EXPECT_TRUE(isLetter(U'\u4E2D'));  // Lo
  EXPECT_TRUE(isLetter(U'\u02B0'));  // Lm
  EXPECT_FALSE(isLetter(U'1'));
  EXPECT_FALSE(isLetter(U'_'));
  EXPECT_FALSE(isLetter(replacementCharacter));
  EXPECT_TRUE(isDecimalDigit(U'7'));
  EXPECT_TRUE(isDecimalDigit(U'\u0663'));   // Arabic-Indic three
  EXPECT_FALSE(isDecimalDigit(U'\u00B2'));  // superscript two is No, not Nd
  EXPECT_FALSE(isDecimalDigit(U'\u2167'));  // Roman numeral eight is Nl
}

TEST(Text, ShownTextHoldsNoControlCharacters) {
  const std::string r = "\uFFFD";
  const struct {
    std::string text, shown;
  } cases[] = {
      {"Z\u00FCrich \u2014 \u4E09 \U0001F3B5", "Z\u00FCrich \u2014 \u4E09 \U0001F3B5"},
      {"\x1B]0;pwned\x07Hello", r + "]0;pwned" + r + "Hello"},
      {"\x1B[2J\r\n\t", r + "[2J" + r + r + r},
      {std::string("a\0b", 3), "a" + r + "b"},
      {"\x7F \u0085 \u009B \u00A0", r + " " + r + " " + r + " \u00A0"},
      {"\x9B"
       "6n \xE9t\xE9",
       r + "6n \xE9t\xE9"},  // stray bytes: 0x9B is a control on some terminals
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
}

TEST(Text, EscapedForHTML) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"<img src=x onerror=alert(1)>.txt", "&lt;img src=x onerror=alert(1)&gt;.txt"},
      {"Tom & \"Jerry\" 'n' co", "Tom &amp; &quot;Jerry&quot; &#39;n&#39; co"},
      {"Z\xC3\xBCrich \xE2\x80\x94 ok", "Z\xC3\xBCrich \xE2\x80\x94 ok"},
      {"bell\x07"
       "esc\x1B[2J",
       "bell\xEF\xBF\xBD"
       "esc\xEF\xBF\xBD[2J"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeHTML(c.text), c.escaped) << c.text;
}

TEST(Text, NamesFromMacsAndOldCopiesReadAsTyped) {
  const struct {
    std::string text, composed;
  } nfcCases[] = {
      {"Zu\u0308rich", "Z\u00FCrich"},
      {"De\u0301ja\u0300 Vu", "D\u00E9j\u00E0 Vu"},
      {"Z\u00FCrich", "Z\u00FCrich"},
      {"\u1112\u1161\u11AB", "\uD55C"},  // Hangul jamo become the syllable
      {"u\u0308\xFF"
       "e\u0301",
       "\u00FC\xFF\u00E9"},  // an invalid byte stays and parts are still composed
      {"", ""},
  };
  for (const auto& c : nfcCases) EXPECT_EQ(nfc(c.text), c.composed) << c.text;

  const struct {
    std::string text, utf8;
  } legacyCases[] = {
      {"Bj\xF6rk - J\xF3ga", "Bj\u00F6rk - J\u00F3ga"},
      {"Caf\xE9 \x80 \x96 \x93", "Caf\u00E9 \u20AC \u2013 \u201C"},
      {"Bj\u00F6rk", "Bj\u00F6rk"},  // valid UTF-8 is left alone
  };
  for (const auto& c : legacyCases) EXPECT_EQ(utf8OrWindows1252(c.text), c.utf8) << c.text;
}

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(countCharacters("Beyonc\u00E9"), 7u);
  EXPECT_EQ(countCharacters("\U0001F600"), 1u);
  EXPECT_EQ(countCharacters(""), 0u);
}

}  // namespace
}  // namespace vg
