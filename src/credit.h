// Who made a found photo and under which licence, as short plain text
// safe to show: the forms a host shows it in (the rights statement, the
// line of a closing slide), and the XMP packet a photo's JPEG carries it
// in, written and read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vg {

// The services a photo can come through, as a credit names them.
inline constexpr std::string_view viaCommons = "Wikimedia Commons";
inline constexpr std::string_view viaWikipedia = "Wikipedia";
inline constexpr std::string_view viaOpenverse = "Openverse";
inline constexpr std::string_view viaPokeAPI = "PokeAPI";

// What a licence's short name ends with when the file's page says that it
// is not free (fair use): "Fair use (not free)"; the name alone when the
// page names no licence.
inline constexpr std::string_view notFreeMark = " (not free)";
inline constexpr std::string_view notFreeAlone = "Not free";

// How long each text of a credit may be, in characters: room for a long
// title and for the ten authors of a collage, short enough for a card.
inline constexpr std::size_t titleLimit = 200;
inline constexpr std::size_t authorLimit = 600;
inline constexpr std::size_t licenceLimit = 100;
inline constexpr std::size_t viaLimit = 60;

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
