// Unicode text helpers over UTF-8 strings: white-space trimming, simple case
// mapping, letter and digit tests, character counts and the decoding they
// share. All program text is UTF-8; these functions also take byte strings
// that are not valid UTF-8 (file names on POSIX can be anything) without
// failing, and say below what such bytes become.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

// The code point that stands for a byte which does not begin a valid UTF-8
// sequence.
inline constexpr char32_t replacementCharacter = 0xFFFD;

// Decodes the character that starts at `position` and moves `position` past
// it. A byte that does not start a valid sequence (stray continuation byte,
// overlong form, surrogate, truncated sequence) decodes as
// `replacementCharacter` and advances by that one byte.
char32_t decodeNext(std::string_view text, std::size_t& position);

// True for characters with the Unicode White_Space property.
bool isWhiteSpace(char32_t c);
// True for Unicode's 66 non-characters: U+FDD0 to U+FDEF and the last two
// code points of every plane (U+FFFE, U+FFFF, U+1FFFE …).
inline bool isNonCharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }
// True for characters of the general categories L* (letters).
bool isLetter(char32_t c);
// True for Unicode's default-ignorable characters, which show nothing
// where a font lacks them: zero-width spaces and joiners, direction marks
// and overrides, variation selectors, the soft hyphen, the byte-order mark.
bool isDefaultIgnorable(char32_t c);
// True for characters of the general category Nd (decimal digits).
bool isDecimalDigit(char32_t c);

// Simple (one-to-one) Unicode case mappings of one character.
char32_t toLower(char32_t c);
char32_t toUpper(char32_t c);

// Appends the UTF-8 encoding of `c`.
void appendUTF8(std::string& out, char32_t c);

// Removes white space from both ends. Invalid bytes are not white space:
// trimming stops at them and they are kept.
std::string trim(std::string_view text);

// Maps every character to its simple lower or upper case. Invalid bytes are
// copied through unchanged, so a file name keeps its bytes.
std::string lower(std::string_view text);
std::string upper(std::string_view text);

// The number of characters; each invalid byte counts as one.
std::size_t countCharacters(std::string_view text);

// True when every byte sequence in `text` is valid UTF-8.
bool isValidUTF8(std::string_view text);

// `text` in Unicode normalisation form C: a letter typed as a base and a
// combining mark (as macOS writes names, "u" + U+0308) becomes the one
// precomposed character ("ü") that Windows and most keyboards give, so the
// same name compares and draws the same. Invalid bytes stay as they are.
std::string nfc(std::string_view text);

// `text` for comparing names with case and accents aside: combining marks
// removed and case folded ("Kölner Dom" and "KOLNER DOM" give the same).
// Text that is not valid UTF-8 is only lower-cased.
std::string folded(std::string_view text);

// `text` as UTF-8: valid UTF-8 stays as it is; anything else is taken as
// Windows-1252 (Latin-1 with the printable 0x80 to 0x9F of Windows), as an
// old copied file name or tag most likely is, so "Bj\xF6rk" reads "Björk"
// instead of losing its letters.
std::string utf8OrWindows1252(std::string_view text);

// `text` safe to print on a terminal: every control character (U+0000 to
// U+001F, U+007F and U+0080 to U+009F, and a stray byte 0x80 to 0x9F, which
// some terminals take as a control too) becomes U+FFFD, so that a name or
// tag from outside cannot move the cursor, clear the screen or retitle the
// window. Everything else, other invalid bytes included, stays as it is.
// For console lines only; names on disk keep their bytes.
std::string shown(std::string_view text);

// `text` with the five characters that mean something in HTML and XML
// written as references, and control characters as U+FFFD (as shown()
// gives them): text safe inside an element or a quoted attribute.
std::string escapeHTML(std::string_view text);

// True when `text` holds one of `phrases` (byte for byte, anywhere in it).
template <class Phrases>
bool containsAny(std::string_view text, const Phrases& phrases) {
  for (const auto& phrase : phrases) {
    if (text.find(phrase) != std::string_view::npos) return true;
  }
  return false;
}

// The texts one after another, `separator` between each two.
std::string joinedWith(const std::vector<std::string>& parts, std::string_view separator);

// The parts of `text` between its `separator` characters ("a|b|" gives
// "a", "b" and ""); none for an empty text.
std::vector<std::string_view> partsOf(std::string_view text, char separator);

// True when `text` holds `word` (byte for byte) as a whole word: neither
// the character before it nor the one after it is a letter or a digit, so
// "map" stands whole in "Paris_map.png" but not in "Bitmap" or "Mapuche".
bool containsWord(std::string_view text, std::string_view word);

// The value of a hexadecimal digit (either case), or -1 for another
// character.
int hexDigitValue(char c);

// Each byte as two lower-case hexadecimal digits.
std::string hexText(std::string_view bytes);

// True when `text` is one or more ASCII digits and nothing else.
bool isDigits(std::string_view text);

}  // namespace vg
