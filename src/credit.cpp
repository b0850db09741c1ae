// Photo credits.
#include "credit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include "json_members.h"
#include "text.h"
#include "url.h"

namespace vg {

namespace {

// How long each text of a credit may be, in characters: room for a long
// title and for the ten authors of a collage, short enough for a card.
constexpr std::size_t titleLimit = 200;
constexpr std::size_t authorLimit = 600;
constexpr std::size_t licenceLimit = 100;
constexpr std::size_t viaLimit = 60;
// Markup beyond this many bytes is not read: nothing shown comes from it.
constexpr std::size_t htmlLimit = 64 * 1024;

constexpr std::string_view notFreeAlone = "Not free";
constexpr std::string_view unknownLicence = "licence unknown";
constexpr std::string_view noLicenceGiven = "no licence given";
constexpr std::string_view unknownAuthor = "author unknown";

// Tags that stand between blocks of text: a space takes their place, where
// other tags (links, bold) may split one word and are dropped without one.
constexpr std::array<std::string_view, 18> blockTags{"br", "p",  "div", "ul", "ol", "li", "tr", "td", "th",
                                                     "dl", "dd", "dt",  "h1", "h2", "h3", "h4", "hr", "table"};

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

// `text` with its character references decoded; unknown ones stay.
std::string decodeReferences(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t amp = text.find('&', at);
    out.append(text.substr(at, amp - at));
    if (amp == std::string_view::npos) break;
    const std::size_t semicolon = text.find(';', amp);
    const auto c = semicolon == std::string_view::npos ? std::nullopt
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

// The value of the file metadata field `name`: its text, a number as
// written, or (several languages) the English or else the first text.
std::string fieldValue(const nlohmann::json& metadata, const char* name) {
  const nlohmann::json* field = objectMember(metadata, name);
  if (!field || !field->contains("value")) return {};
  const nlohmann::json& value = (*field)["value"];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  if (!value.is_object()) return {};
  if (std::string english = textMember(value, "en"); !english.empty()) return english;
  for (const auto& [language, text] : value.items()) {
    if (language != "_type" && text.is_string()) return text.get<std::string>();
  }
  return {};
}

// The file page and its metadata in an imageinfo answer: `query.pages` an
// object keyed by page id (format version 1) or an array (version 2).
std::optional<std::pair<const nlohmann::json*, const nlohmann::json*>> fileMetadata(
    const nlohmann::json& answer) {
  const nlohmann::json* query = objectMember(answer, "query");
  if (!query || !query->contains("pages")) return std::nullopt;
  for (const nlohmann::json& page : (*query)["pages"]) {
    const nlohmann::json* infos = arrayMember(page, "imageinfo");
    if (!infos) continue;
    for (const nlohmann::json& info : *infos) {
      if (objectMember(info, "extmetadata")) return std::pair{&page, &info};
    }
  }
  return std::nullopt;
}

void appendProperty(std::string& packet, std::string_view name, std::string_view text,
                    std::string_view container = {}) {
  if (text.empty()) return;
  packet.append("   <").append(name).append(">");
  if (container.empty()) {
    packet.append(escapeHTML(text));
  } else {
    const bool alternatives = container == "rdf:Alt";
    packet.append("<").append(container).append(alternatives ? "><rdf:li xml:lang=\"x-default\">" : "><rdf:li>");
    packet.append(escapeHTML(text)).append("</rdf:li></").append(container).append(">");
  }
  packet.append("</").append(name).append(">\n");
}

// The text of the property `name` in an XMP packet: of its first list item
// when it holds a list. Empty when it is not there.
std::string propertyText(std::string_view packet, std::string_view name) {
  std::string open("<");
  open.append(name);
  std::size_t at = 0;
  for (;; at += open.size()) {
    at = packet.find(open, at);
    if (at == std::string_view::npos) return {};
    const char next = at + open.size() < packet.size() ? packet[at + open.size()] : '\0';
    if (next == '>' || next == ' ') break;  // not a longer name beginning alike
  }
  const std::size_t start = packet.find('>', at);
  std::string close("</");
  close.append(name).append(">");
  const std::size_t end = packet.find(close, at);
  if (start == std::string_view::npos || end == std::string_view::npos || start > end) return {};
  std::string_view content = packet.substr(start + 1, end - start - 1);
  if (const auto item = content.find("<rdf:li"); item != std::string_view::npos) {
    const std::size_t itemStart = content.find('>', item);
    const std::size_t itemEnd = content.find("</rdf:li>", item);
    if (itemStart == std::string_view::npos || itemEnd == std::string_view::npos || itemStart > itemEnd) {
      return {};
    }
    content = content.substr(itemStart + 1, itemEnd - itemStart - 1);
  }
  return decodeReferences(content);
}

}  // namespace

Reuse reuseOf(const Credit& credit) {
  if (credit.Licence.empty()) return Reuse::Unknown;
  if (credit.Licence == notFreeAlone || credit.Licence.ends_with(notFreeMark)) return Reuse::NotFree;
  return Reuse::Free;
}

std::string licenceShown(const Credit& credit) {
  if (!credit.Licence.empty()) return credit.Licence;
  return std::string(credit.Via == viaPokeAPI ? noLicenceGiven : unknownLicence);
}

std::string authorShown(const Credit& credit) {
  return credit.Author.empty() ? std::string(unknownAuthor) : credit.Author;
}

std::string rightsStatement(const Credit& credit) {
  std::string statement = "Photo: " + authorShown(credit) + ", " + licenceShown(credit);
  if (!credit.Via.empty()) statement.append(", via ").append(credit.Via);
  return statement;
}

std::string creditsLine(std::string_view answer, const Credit& credit) {
  std::string line = safeText(answer, titleLimit) + ": ";
  if (!credit.Title.empty()) {
    line.append("\"").append(credit.Title).append("\"");
    line.append(credit.Author.empty() ? ", " + std::string(unknownAuthor) : " by " + credit.Author);
  } else {
    line.append(credit.Author.empty() ? "Photo, " + std::string(unknownAuthor) : "Photo by " + credit.Author);
  }
  line.append(", ").append(licenceShown(credit));
  if (!credit.LicenceURL.empty()) line.append(" (").append(credit.LicenceURL).append(")");
  if (!credit.Via.empty()) line.append(", via ").append(credit.Via);
  if (!credit.SourcePage.empty()) line.append(credit.Via.empty() ? ", " : ": ").append(credit.SourcePage);
  return line;
}

std::string htmlText(std::string_view html, std::size_t limit) {
  html = html.substr(0, htmlLimit);
  std::string text;
  for (std::size_t at = 0; at < html.size();) {
    const std::size_t open = html.find('<', at);
    text.append(html.substr(at, open - at));
    if (open == std::string_view::npos) break;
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
    if (invisibleFormat(c)) continue;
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

std::string workTitleOf(std::string_view filePageTitle) {
  std::string title(filePageTitle);
  if (const auto colon = title.find(':'); colon != std::string::npos) title.erase(0, colon + 1);
  if (const auto dot = title.rfind('.'); dot != std::string::npos && title.size() - dot <= 5) title.erase(dot);
  std::replace(title.begin(), title.end(), '_', ' ');
  return safeText(title, titleLimit);
}

std::string openverseLicence(std::string_view code, std::string_view version) {
  const std::string lowered = lower(trim(code));
  if (lowered.empty()) return {};
  std::string name = lowered == "cc0"   ? std::string("CC0")
                     : lowered == "pdm" ? std::string("Public Domain Mark")
                                        : "CC " + upper(lowered);
  const std::string shownVersion = trim(version);
  if (!shownVersion.empty()) name.append(" ").append(shownVersion);
  return safeText(name, licenceLimit);
}

Credit openverseCreditOf(const nlohmann::json& result) {
  Credit credit;
  credit.Title = safeText(textMember(result, "title"), titleLimit);
  credit.Author = safeText(textMember(result, "creator"), authorLimit);
  credit.Licence = openverseLicence(textMember(result, "license"), textMember(result, "license_version"));
  credit.LicenceURL = webAddress(textMember(result, "license_url"));
  credit.SourcePage = webAddress(textMember(result, "foreign_landing_url"));
  credit.Via = viaOpenverse;
  return credit;
}

std::optional<Credit> fileCreditOf(const nlohmann::json& answer) {
  const auto found = fileMetadata(answer);
  if (!found) return std::nullopt;
  const auto& [page, info] = *found;
  const nlohmann::json& metadata = (*info)["extmetadata"];
  Credit credit;
  credit.Title = htmlText(fieldValue(metadata, "ObjectName"), titleLimit);
  if (credit.Title.empty()) credit.Title = workTitleOf(textMember(*page, "title"));
  credit.Author = htmlText(fieldValue(metadata, "Artist"), authorLimit);
  // Without an author the page's credit line ("Library of Congress") is
  // the best there is; AttributionRequired says nothing a line should
  // leave out, as every line names the author it has.
  if (credit.Author.empty()) credit.Author = htmlText(fieldValue(metadata, "Credit"), authorLimit);
  credit.Licence = htmlText(fieldValue(metadata, "LicenseShortName"), licenceLimit);
  // The field is "true" on a fair-use file; other programs have written
  // "1": anything but nothing or "false" is taken as not free.
  const std::string nonFree = lower(trim(fieldValue(metadata, "NonFree")));
  if (!nonFree.empty() && nonFree != "false") {
    credit.Licence = credit.Licence.empty() ? std::string(notFreeAlone) : credit.Licence + std::string(notFreeMark);
  }
  credit.LicenceURL = webAddress(fieldValue(metadata, "LicenseUrl"));
  credit.SourcePage = webAddress(textMember(*info, "descriptionurl"));
  return credit;
}

std::string creditXMP(const Credit& credit) {
  std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "    xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\"\n"
      "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">\n";
  appendProperty(packet, "dc:title", credit.Title, "rdf:Alt");
  appendProperty(packet, "dc:creator", credit.Author, "rdf:Seq");
  appendProperty(packet, "dc:rights", rightsStatement(credit), "rdf:Alt");
  appendProperty(packet, "dc:source", credit.SourcePage);
  appendProperty(packet, "xmpRights:UsageTerms", credit.Licence, "rdf:Alt");
  appendProperty(packet, "xmpRights:WebStatement", credit.LicenceURL);
  appendProperty(packet, "photoshop:Credit", credit.Via);
  packet.append("  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
  return packet;
}

std::optional<Credit> creditFromXMP(std::string_view packet) {
  Credit credit;
  credit.Title = safeText(propertyText(packet, "dc:title"), titleLimit);
  credit.Author = safeText(propertyText(packet, "dc:creator"), authorLimit);
  credit.Licence = safeText(propertyText(packet, "xmpRights:UsageTerms"), licenceLimit);
  credit.LicenceURL = webAddress(propertyText(packet, "xmpRights:WebStatement"));
  credit.SourcePage = webAddress(propertyText(packet, "dc:source"));
  credit.Via = safeText(propertyText(packet, "photoshop:Credit"), viaLimit);
  const bool named = !credit.Title.empty() || !credit.Author.empty() || !credit.Licence.empty() ||
                     !credit.LicenceURL.empty() || !credit.SourcePage.empty() || !credit.Via.empty();
  if (!named && propertyText(packet, "dc:rights").empty()) return std::nullopt;
  return credit;
}

}  // namespace vg
