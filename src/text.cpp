// Unicode text helpers over utf8proc's character tables.
#include "text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vg {

// Decodes UTF-8 one character at a time through utf8proc, the step on which the trimming, case
// mapping, counting, validation and whole-word search below are built. A failed decode moves on by
// one byte and yields U+FFFD, so a loop over any bytes always ends. A genuine U+FFFD moves by
// three, and callers compare the distance moved to tell the two apart. Callers must keep
// `position` below the text's size: at the end there is nothing to decode, yet `position` would
// still move one past it.
char32_t decodeNext(std::string_view text, std::size_t& position) {
  utf8proc_int32_t c = 0;
  const auto* start = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + position);
  const auto length = static_cast<utf8proc_ssize_t>(text.size() - position);
  const utf8proc_ssize_t used = utf8proc_iterate(start, length, &c);
  if (used <= 0) {
    position += 1;
    return replacementCharacter;
  }
  position += static_cast<std::size_t>(used);
  return static_cast<char32_t>(c);
}

bool isWhiteSpace(char32_t c) {
  // Tab to carriage return and U+0085 have the general category of control characters, so the
  // separator categories tested below would miss them.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return true;
    default: return false;
  }
}

bool isDefaultIgnorable(char32_t c) {
  return c <= 0x10FFFF && utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->ignorable;
}

// Combining marks and letter-like numbers such as the Roman numeral U+2167 belong to other
// categories and give false.
bool isLetter(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return true;
    default: return false;
  }
}

// Takes the digits of every script, the Arabic-Indic ones for example, whereas isDigits accepts
// ASCII alone.
bool isDecimalDigit(char32_t c) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

char32_t toLower(char32_t c) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

char32_t toUpper(char32_t c) {
  // utf8proc maps ß to ẞ, which is not the simple mapping of Unicode's
  // character data: there ß has no upper case of its own. It is the only
  // character where the two differ.
  if (c == U'\u00DF') return c;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

void appendUTF8(std::string& out, char32_t c) {
  // Four bytes hold the longest UTF-8 sequence. utf8proc reports length 0 for a value above
  // U+10FFFF, and then nothing is appended.
  utf8proc_uint8_t buffer[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    const char32_t c = decodeNext(text, next);
    if (c == replacementCharacter || !isWhiteSpace(c)) break;
    begin = next;
  }
  // Walk forward to find where the trailing white space starts: UTF-8 cannot
  // be decoded backwards reliably when invalid bytes are mixed in.
  std::size_t end = begin;
  // `end` moves only past characters that are not white space, so inner spaces stay: for " a b "
  // `begin` is 1, `end` goes to 2 after "a", holds at the space, reaches 4 after "b" and holds
  // again, giving "a b". Text of white space alone leaves `end` at `begin`, hence an empty result.
  std::size_t position = begin;
  while (position < text.size()) {
    const char32_t c = decodeNext(text, position);
    if (c == replacementCharacter || !isWhiteSpace(c)) end = position;
  }
  return std::string(text.substr(begin, end - begin));
}

namespace {

// A real U+FFFD takes three bytes, so a one-byte step to it marks an invalid
// byte.
template <typename Mapping>
std::string mapCharacters(std::string_view text, Mapping map) {
  std::string out;
  // Only a first estimate: a mapped character can take a different number of bytes, as U+1E9E
  // (three) does when lowered to ß (two).
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {  // ASCII maps to ASCII: no table look-up needed
      // The cast to one byte relies on `map` giving an ASCII result for ASCII input, as the
      // mappings of lower and upper do.
      out.push_back(static_cast<char>(map(byte)));
      ++position;
      continue;
    }
    const std::size_t start = position;
    const char32_t c = decodeNext(text, position);
    if (c == replacementCharacter && position - start == 1) {
      out.push_back(text[start]);  // an invalid byte is kept as it is
    } else {
      appendUTF8(out, map(c));
    }
  }
  return out;
}

}  // namespace

std::string lower(std::string_view text) {
  return mapCharacters(
      text, [](char32_t c) { return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : toLower(c); });
}

std::string upper(std::string_view text) {
  return mapCharacters(
      text, [](char32_t c) { return c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 32 : c) : toUpper(c); });
}

namespace {

// Valid UTF-8 mapped by utf8proc with `options`; unchanged where it fails.
std::string mapped(std::string_view valid, int options) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                                               static_cast<utf8proc_ssize_t>(valid.size()), &mapped,
                                               static_cast<utf8proc_option_t>(options));
  // utf8proc_map allocates the result with malloc and leaves freeing it to the caller. Taking
  // ownership before the length is tested covers both returns.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (length < 0) return std::string(valid);
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

std::string composed(std::string_view valid) { return mapped(valid, UTF8PROC_STABLE | UTF8PROC_COMPOSE); }

}  // namespace

std::string nfc(std::string_view text) {
  // Valid stretches are composed; each invalid byte is copied as it is and
  // ends a stretch.
  std::string out;
  std::size_t start = 0, position = 0;
  while (position < text.size()) {
    const std::size_t before = position;
    // Only an invalid byte decodes as U+FFFD in one byte.
    if (decodeNext(text, position) == replacementCharacter && position - before == 1) {
      // Consecutive invalid bytes make this stretch empty. A genuine U+FFFD does not end a
      // stretch, as it decodes in three bytes.
      out += composed(text.substr(start, before - start));
      out += text[before];
      start = position;
    }
  }
  // The stretch after the last invalid byte, or the whole text when there was none.
  out += composed(text.substr(start));
  return out;
}

std::string folded(std::string_view text) {
  if (!isValidUTF8(text)) return lower(text);
  // UTF8PROC_STRIPMARK works only together with composing or decomposing; without either, utf8proc
  // reports an error and `mapped` would return the text unchanged. Case folding can lengthen text:
  // "Straße" and "STRASSE" both give "strasse".
  return mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_STRIPMARK | UTF8PROC_CASEFOLD);
}

std::string utf8OrWindows1252(std::string_view text) {
  // The choice is made for the whole text: one invalid byte has every byte read as Windows-1252,
  // so a valid "ü" (C3 BC) beside it becomes "Ã¼".
  if (isValidUTF8(text)) return std::string(text);
  // 0x80 to 0x9F in Windows-1252; the five it leaves unassigned are taken
  // as the C1 controls of Latin-1.
  static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    // Outside 0x80 to 0x9F the byte value is the code point: 0xF6 becomes U+00F6, written as C3
    // B6, while 0x80 takes high[0], the euro sign.
    appendUTF8(out, value >= 0x80 && value < 0xA0 ? high[value - 0x80] : value);
  }
  return out;
}

// Counts code points, not what a reader sees as letters: "u" followed by U+0308 counts as two, its
// nfc form as one.
std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    decodeNext(text, position);
    ++count;
  }
  return count;
}

bool isValidUTF8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = position;
    if (decodeNext(text, position) == replacementCharacter && position - start == 1) return false;
  }
  return true;
}

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = position;
    const char32_t c = decodeNext(text, position);
    const bool strayByte = c == replacementCharacter && position - start == 1;
    // A stray byte is judged by its raw value, so 0x9B is replaced just as the encoded U+009B (C2
    // 9B) is, while 0xFF is kept. Tabs and line breaks fall below 0x20 and are replaced too.
    const char32_t value = strayByte ? static_cast<unsigned char>(text[start]) : c;
    if (value < 0x20 || (value >= 0x7F && value <= 0x9F)) {
      appendUTF8(out, replacementCharacter);
    } else {
      out.append(text.substr(start, position - start));
    }
  }
  return out;
}

std::string escapeHTML(std::string_view text) {
  std::string out;
  // Going byte by byte is enough, since the five characters are ASCII and no byte of a multi-byte
  // sequence is. Text already escaped gets its ampersands escaped again.
  for (const char c : shown(text)) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&#39;"); break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string hexText(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // `char` may be signed; without the cast a byte such as 0xF6 could give a negative index. Here
    // it gives 15 and then 6, "f6".
    text += digits[static_cast<unsigned char>(byte) >> 4];
    text += digits[static_cast<unsigned char>(byte) & 15];
  }
  return text;
}

bool isDigits(std::string_view text) {
  // all_of is true for an empty range, hence the separate test.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string joinedWith(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // Testing the index rather than whether `joined` is empty keeps the separator after an empty
    // first part.
    if (index > 0) joined.append(separator);
    joined.append(parts[index]);
  }
  return joined;
}

// The parts are views into `text` and stay valid only as long as its characters do.
std::vector<std::string_view> partsOf(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  if (text.empty()) return parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    // After a trailing separator `start` equals the size, which find and substr both accept, so a
    // last empty part is added: in "a|b|" it starts at 4.
    start = end + 1;
  }
}

namespace {

// An underscore or a combining mark is not a word character, so either one bounds a word in
// containsWord.
bool isWordCharacter(char32_t c) { return isLetter(c) || isDecimalDigit(c); }

// Whether a letter or digit ends right before `at`.
bool wordCharacterEndsAt(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  // Back to the start of the character before: over at most three
  // continuation bytes.
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t position = start;
  const char32_t c = decodeNext(text, position);
  // The decoded character must end exactly at `at`. After stray continuation bytes it may end
  // earlier, and the invalid byte before `at` then counts as a boundary.
  return position == at && isWordCharacter(c);
}

}  // namespace

bool containsWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  // A match inside a longer word does not end the search: in "Bitmap map" the one at 3 fails
  // because of the "t" before it, and the one at 7 succeeds.
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    std::size_t after = at + word.size();
    // The size test must come first, as decodeNext needs a character to read. It also moves
    // `after`, which then no longer marks the end of the word.
    const bool endsWhole = after == text.size() || !isWordCharacter(decodeNext(text, after));
    if (endsWhole && !wordCharacterEndsAt(text, at)) return true;
  }
  return false;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace vg
