// Markup and plain text.
#include "markup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

#include "text.h"

namespace vg {

namespace {

// Markup beyond this many bytes is not read: nothing shown comes from it.
constexpr std::size_t htmlLimit = 64 * 1024;

// Tags that stand between blocks of text: a space takes their place, where
// other tags (links, bold) may split one word and are dropped without one.
constexpr std::array<std::string_view, 18> blockTags{"br", "p",  "div", "ul", "ol", "li",
                                                     "tr", "td", "th",  "dl", "dd", "dt",
                                                     "h1", "h2", "h3",  "h4", "hr", "table"};

// Characters that show nothing but can reorder or hide the text around
// them: direction marks and overrides, zero-width characters, the soft
// hyphen, the byte-order mark, interlinear annotation.
bool invisibleFormat(char32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The first `limit` characters of `text`, or fewer ending at a space near
// the limit and followed by "…" when the text is longer.
std::string cut(const std::string& text, std::size_t limit) {
  if (countCharacters(text) <= limit) return text;
  std::size_t position = 0, lastSpace = std::string::npos;
  for (std::size_t count = 0; count + 1 < limit; ++count) {
    if (text[position] == ' ') lastSpace = position;
    decodeNext(text, position);
  }
  const std::size_t end = lastSpace != std::string::npos && lastSpace > position / 2 ? lastSpace : position;
  return text.substr(0, end) + "\u2026";
}

// The character a reference such as "amp", "#39" or "#x27" (without "&"
// and ";") stands for, or nothing for one this does not know.
std::optional<char32_t> referenced(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, char32_t>, 6> named{
      {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}}};
  for (const auto& [key, value] : named) {
    if (name == key) return value;
  }
  if (name.size() < 2 || name.size() > 8 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char digit : digits) {
    const int d = hex ? hexDigitValue(digit) : digit >= '0' && digit <= '9' ? digit - '0' : -1;
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return replacementCharacter;
  return static_cast<char32_t>(value);
}

// The lower-cased name of the tag written between "<" and ">".
std::string tagName(std::string_view tag) {
  std::size_t at = tag.starts_with('/') ? 1 : 0;
  std::string name;
  while (at < tag.size() && std::isalnum(static_cast<unsigned char>(tag[at]))) {
    name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(tag[at++]))));
  }
  return name;
}

// Ends `text` with "; " unless it is empty or already ends a part.
void endPart(std::string& text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.empty()) return;
  text.append(text.back() == ';' || text.back() == ':' ? " " : "; ");
}

}  // namespace

std::string decodeReferences(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t amp = text.find('&', at);
    out.append(text.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    const std::size_t semicolon = text.find(';', amp);
    const auto c = semicolon == std::string_view::npos
                       ? std::nullopt
                       : referenced(text.substr(amp + 1, semicolon - amp - 1));
    if (c) {
      appendUTF8(out, *c);
      at = semicolon + 1;
    } else {
      out.push_back('&');
      at = amp + 1;
    }
  }
  return out;
}

std::string htmlText(std::string_view html, std::size_t limit) {
  html = html.substr(0, htmlLimit);
  std::string text;
  for (std::size_t at = 0; at < html.size();) {
    const std::size_t open = html.find('<', at);
    text.append(html.substr(at, open - at));
    if (open == std::string_view::npos) break;
    if (html.substr(open).starts_with("<!--")) {
      // A comment goes whole, whatever ">" it holds; an unclosed one takes
      // the rest.
      const std::size_t end = html.find("-->", open + 4);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    const std::size_t close = html.find('>', open);
    if (close == std::string_view::npos) break;  // an unclosed tag: the rest is markup
    const std::string_view tag = html.substr(open + 1, close - open - 1);
    const std::string name = tagName(tag);
    at = close + 1;
    if ((name == "script" || name == "style") && !tag.starts_with('/')) {
      // Their content is code, never text: skip to their end tag.
      const std::size_t end = lower(html.substr(at)).find("</" + name);
      if (end == std::string::npos) break;
      at += end;
    } else if (name == "li") {
      endPart(text);
    } else if (std::find(blockTags.begin(), blockTags.end(), name) != blockTags.end()) {
      text.push_back(' ');
    }
  }
  std::string plain = safeText(decodeReferences(text), limit);
  // A list's last item leaves a separator behind.
  while (plain.ends_with(';') || plain.ends_with(':')) plain = trim(plain.substr(0, plain.size() - 1));
  return plain;
}

std::string safeText(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t count = 0;
  bool space = false;
  for (std::size_t position = 0; position < text.size() && count <= limit;) {
    const char32_t c = decodeNext(text, position);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || isWhiteSpace(c)) {
      space = !out.empty();
      continue;
    }
    if (invisibleFormat(c) || isNonCharacter(c)) continue;
    if (space) {
      out.push_back(' ');
      ++count;
      space = false;
    }
    appendUTF8(out, c);
    ++count;
  }
  return cut(nfc(out), limit);
}

}  // namespace vg
