// Photo credits.
#include "credit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include "markup.h"
#include "text.h"
#include "url.h"

namespace vg {

namespace {

// These words stand in for empty fields in text meant for people. The fields themselves stay
// empty, so that a missing licence is never taken for a named one.
constexpr std::string_view unknownLicence = "licence unknown";
constexpr std::string_view noLicenceGiven = "no licence given";
constexpr std::string_view unknownAuthor = "author unknown";

// `text` as XML 1.0 takes it: escaped, a control character other than tab,
// line feed and carriage return as a space, a non-character left out. A
// credit read back from another program's packet may hold any of them
// ("&#1;", "&#xFFFF;"), and one of them makes the whole packet unreadable.
std::string xmlText(std::string_view text) {
  // Characters are filtered before the escaping, so the references that escapeHTML writes are not
  // touched by the filter.
  std::string allowed;
  for (std::size_t position = 0; position < text.size();) {
    const char32_t c = decodeNext(text, position);
    if (isNonCharacter(c)) continue;
    appendUTF8(allowed, c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? U' ' : c);
  }
  return escapeHTML(allowed);
}

// Appends one property element to the packet, its text bare or as the single item of `container`.
// An empty text writes nothing, so an empty field and an absent property read back alike. `name`
// and `container` go in unescaped and must be plain XML names.
void appendProperty(std::string& packet, std::string_view name, std::string_view text,
                    std::string_view container = {}) {
  if (text.empty()) return;
  packet.append("   <").append(name).append(">");
  if (container.empty()) {
    packet.append(xmlText(text));
  } else {
    // An rdf:Alt holds one text per language, so its item needs a language mark; the items of
    // other containers take none.
    const bool alternatives = container == "rdf:Alt";
    packet.append("<").append(container).append(alternatives ? "><rdf:li xml:lang=\"x-default\">"
                                                             : "><rdf:li>");
    packet.append(xmlText(text)).append("</rdf:li></").append(container).append(">");
  }
  packet.append("</").append(name).append(">\n");
}

// The text of the property `name` in an XMP packet: of its first list item
// when it holds a list. Empty when it is not there.
std::string propertyText(std::string_view packet, std::string_view name) {
  std::string open("<");
  open.append(name);
  std::size_t at = 0;
  // Each rejected match is stepped over before searching on. Looking for "dc:creator", the loop
  // passes "dc:creatorTool" because the character after the name is 'T', neither '>' nor a space.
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
  // When the opening tag is cut short, the first '>' may belong to the closing tag and lie behind
  // `end`. Without this check the length below would wrap round to a huge number.
  if (start == std::string_view::npos || end == std::string_view::npos || start > end) return {};
  std::string_view content = packet.substr(start + 1, end - start - 1);
  // The kind of container is not looked at, and only the first item is read: of several creators,
  // the first is kept.
  if (const auto item = content.find("<rdf:li"); item != std::string_view::npos) {
    const std::size_t itemStart = content.find('>', item);
    const std::size_t itemEnd = content.find("</rdf:li>", item);
    if (itemStart == std::string_view::npos || itemEnd == std::string_view::npos || itemStart > itemEnd) {
      return {};
    }
    content = content.substr(itemStart + 1, itemEnd - itemStart - 1);
  }
  // References are decoded last, once the tags are cut away, so an escaped '<' in the text cannot
  // be mistaken for markup.
  return decodeReferences(content);
}

}  // namespace

Reuse reuseOf(const Credit& credit) {
  // The empty licence is settled first. After that, only the exact text `notFreeAlone` or the
  // ending `notFreeMark` makes a credit not free; any other text counts as free, so whatever fills
  // in Licence has to carry that mark.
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
  // Never empty, even for a credit with no fields: that one gives "Photo: author unknown, licence
  // unknown". creditXMP therefore always writes dc:rights, which creditFromXMP relies on.
  std::string statement = "Photo: " + authorShown(credit) + ", " + licenceShown(credit);
  if (!credit.Via.empty()) statement.append(", via ").append(credit.Via);
  return statement;
}

std::string creditsLine(std::string_view answer, const Credit& credit) {
  std::string line = safeText(answer, titleLimit) + ": ";
  // With the title Dawn and no author the line goes on as "Dawn", author unknown; with neither, as
  // Photo, author unknown.
  if (!credit.Title.empty()) {
    line.append("\"").append(credit.Title).append("\"");
    line.append(credit.Author.empty() ? ", " + std::string(unknownAuthor) : " by " + credit.Author);
  } else {
    line.append(credit.Author.empty() ? "Photo, " + std::string(unknownAuthor) : "Photo by " + credit.Author);
  }
  line.append(", ").append(licenceShown(credit));
  if (!credit.LicenceURL.empty()) line.append(" (").append(credit.LicenceURL).append(")");
  if (!credit.Via.empty()) line.append(", via ").append(credit.Via);
  // The page follows the service it came through after a colon, or stands as a further item after
  // a comma when no service is named.
  if (!credit.SourcePage.empty()) line.append(credit.Via.empty() ? ", " : ": ").append(credit.SourcePage);
  return line;
}

std::string creditXMP(const Credit& credit) {
  // The prefixes declared here must cover those of the properties below. propertyText searches for
  // the same prefixed names literally, so renaming a prefix means changing both directions.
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
  // The raw licence is written, not licenceShown: read back, the words "licence unknown" would be
  // a non-empty licence, and reuseOf would call it free.
  appendProperty(packet, "xmpRights:UsageTerms", credit.Licence, "rdf:Alt");
  appendProperty(packet, "xmpRights:WebStatement", credit.LicenceURL);
  appendProperty(packet, "photoshop:Credit", credit.Via);
  packet.append("  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
  return packet;
}

std::optional<Credit> creditFromXMP(std::string_view packet) {
  Credit credit;
  // The packet may come from another program, so each text passes through safeText with its own
  // limit and each address through webAddress before it enters the credit.
  credit.Title = safeText(propertyText(packet, "dc:title"), titleLimit);
  credit.Author = safeText(propertyText(packet, "dc:creator"), authorLimit);
  credit.Licence = safeText(propertyText(packet, "xmpRights:UsageTerms"), licenceLimit);
  credit.LicenceURL = webAddress(propertyText(packet, "xmpRights:WebStatement"));
  credit.SourcePage = webAddress(propertyText(packet, "dc:source"));
  credit.Via = safeText(propertyText(packet, "photoshop:Credit"), viaLimit);
  const bool named = !credit.Title.empty() || !credit.Author.empty() || !credit.Licence.empty() ||
                     !credit.LicenceURL.empty() || !credit.SourcePage.empty() || !credit.Via.empty();
  // A packet with only dc:rights still gives a credit, with its fields empty. That is how
  // creditXMP's packet for an empty credit reads back, which keeps "nothing known" apart from "no
  // credit there".
  if (!named && propertyText(packet, "dc:rights").empty()) return std::nullopt;
  return credit;
}

}  // namespace vg
