// Who made a found photo and under which licence: the facts the services
// give (Wikimedia's file metadata, Openverse's search results) made safe as
// short plain text, the forms a host shows them in (the rights statement,
// the line of a closing slide), and the XMP packet a photo's JPEG carries
// them in, written and read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vg {

// The services a photo can come through, as a credit names them.
inline constexpr std::string_view viaCommons = "Wikimedia Commons";
inline constexpr std::string_view viaWikipedia = "Wikipedia";
inline constexpr std::string_view viaOpenverse = "Openverse";
inline constexpr std::string_view viaPokeAPI = "PokeAPI";

// What a licence's short name ends with when the file's page says that it
// is not free (fair use): "Fair use (not free)".
inline constexpr std::string_view notFreeMark = " (not free)";

// Plain text, safe to show anywhere: no markup, no control or direction
// characters, single spaces, and short.
struct Credit {
  std::string Title;       // the work's title; may be empty
  std::string Author;      // empty when nobody is named
  std::string Licence;     // its short name ("CC BY-SA 4.0"); empty when unknown
  std::string LicenceURL;  // an http or https address, or empty
  std::string SourcePage;  // the photo's own page at its source (http or https), or empty
  std::string Via;         // the service it came through (viaCommons and the others)
};

// Whether a photo may be shown under its licence.
enum class Reuse { Free, NotFree, Unknown };
Reuse reuseOf(const Credit& credit);

// The licence as shown: its name, or "licence unknown" ("no licence given"
// for PokeAPI, whose artwork comes without one).
std::string licenceShown(const Credit& credit);

// The author as shown: the name, or "author unknown".
std::string authorShown(const Credit& credit);

// "Photo: AUTHOR, LICENCE, via SERVICE" ("author unknown" when nobody is
// named): the rights statement a picture's file carries.
std::string rightsStatement(const Credit& credit);

// One line of a closing slide for the question whose answer is `answer`:
// `ANSWER: "TITLE" by AUTHOR, LICENCE (LICENCE URL), via SERVICE: SOURCE PAGE`,
// leaving out what is not known.
std::string creditsLine(std::string_view answer, const Credit& credit);

// `html` as plain text: tags dropped (a script's or style's content with
// them) without adding space inside a word, list items and line breaks
// apart, character references decoded, then as safeText.
std::string htmlText(std::string_view html, std::size_t limit);

// `text` made safe: control characters (C0, C1) as spaces, direction and
// other invisible format characters removed, white space runs as one
// space, trimmed, in NFC, and cut after at most `limit` characters (at a
// space where one is near) with "…".
std::string safeText(std::string_view text, std::size_t limit);

// The title of the work a wiki's file page shows, from the page's title:
// "File:Tour Eiffel.jpg" or "File:Tour_Eiffel.jpg" gives "Tour Eiffel".
std::string workTitleOf(std::string_view filePageTitle);

// The licence's short name for an Openverse code and version ("by", "2.0"
// gives "CC BY 2.0"; "cc0" gives "CC0 1.0"; "pdm" gives "Public Domain
// Mark 1.0").
std::string openverseLicence(std::string_view code, std::string_view version);

// The credit in one Openverse search result.
Credit openverseCreditOf(const nlohmann::json& result);

// The credit in an answer to a MediaWiki `imageinfo` request with
// `iiprop=extmetadata` (format versions 1 and 2, any member missing), Via
// left empty; nothing when the answer holds no file metadata at all.
std::optional<Credit> fileCreditOf(const nlohmann::json& answer);

// The credit as an XMP packet: dc:title, dc:creator, dc:rights (the rights
// statement), dc:source (the source page), xmpRights:UsageTerms (the
// licence's name), xmpRights:WebStatement (the licence's address) and
// photoshop:Credit (the service).
std::string creditXMP(const Credit& credit);

// The credit in an XMP packet written by creditXMP (or by another program
// using the same properties), each text made safe; nothing when it names
// none of them.
std::optional<Credit> creditFromXMP(std::string_view packet);

}  // namespace vg
