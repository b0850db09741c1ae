// The image services and the filters on their answers: PokeAPI artwork,
// Wikipedia lead images and search titles, Wikimedia Commons and Openverse
// searches. A failure that says nothing of the answer (the network, a
// server error, a page that is not the service's) is given back as that
// Error; every other (no such page, an unexpected JSON shape, a
// filtered-out answer) gives the empty result. Nothing is printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fetch.h"

namespace vg {

// Where the services are. The defaults are the real services; tests point
// these at their own servers.
struct ServiceAddresses {
  std::string Wikipedia = "https://en.wikipedia.org";
  std::string Commons = "https://commons.wikimedia.org";
  std::string Openverse = "https://api.openverse.org";
  std::string PokeAPI = "https://pokeapi.co";
};

// What every source asks through, and the one switch of the filters: the
// client, the addresses, and whether flag pictures are let through. The
// photo search sets the switch at the start of each search (on for flag
// questions) and it keeps that value until the next search sets it; the
// sources only read it.
struct Services {
  WebClient& Client;
  ServiceAddresses Addresses;
  bool FlagPictures = false;
};

// `text` escaped as one URL path segment: letters, digits and "-._~$&+:=@"
// stay, every other byte becomes "%" and two upper-case hex digits.
std::string escapePathSegment(std::string_view text);

// "?" and the pairs in ascending byte order of their keys, "key=value"
// joined by "&"; letters, digits and "-._~" stay, a space becomes "+",
// every other byte is escaped.
std::string queryString(std::vector<std::pair<std::string, std::string>> pairs);

// The PokeAPI name key of an answer: trimmed, lower-cased, spaces to "-",
// "." and "'" removed.
std::string pokemonKey(std::string_view answer);

// The official artwork URL of the Pokémon named `answer` (else its default
// sprite), as the service gave it; empty when there is none.
Result<std::string> pokeAPIOfficialArt(const Services& services, std::string_view answer);

// The lead image of the Wikipedia page `title`, cut at its first "?";
// empty for a disambiguation or person page or without a good image.
Result<std::string> wikiLeadImage(const Services& services, std::string_view title);

// The first of the Wikipedia search hits for `phrase` whose title holds
// none of the rejection words, as the service wrote it; empty when none.
Result<std::string> wikiSearchTitle(const Services& services, std::string_view phrase);

// Good JPEG, PNG or WebP files of a Commons search for `phrase`, their
// URLs cut at the first "?", in no particular order.
Result<std::vector<std::string>> commonsURLs(const Services& services, std::string_view phrase);

// Good picture URLs of an Openverse photograph search, unchanged.
Result<std::vector<std::string>> openverseURLs(const Services& services, std::string_view phrase);

// What each source takes from its service's answer, filters included.
std::string officialArtOf(const nlohmann::json& pokemon);
std::string leadImageOf(const nlohmann::json& summary, bool flagPictures = false);
std::string searchTitleOf(const nlohmann::json& answer);
std::vector<std::string> commonsURLsOf(const nlohmann::json& answer, bool flagPictures = false);
std::vector<std::string> openverseURLsOf(const nlohmann::json& answer, bool flagPictures = false);

// True when the lower-cased text holds a phrase of maps, arms, logos,
// portraits and the like, or (unless `flagPictures`) of flags.
bool badTitle(std::string_view text, bool flagPictures = false);

// True when a picture URL is worth downloading: not empty, not SVG or GIF
// and not badTitle, judged on its part before "?".
bool goodImageURL(std::string_view url, bool flagPictures = false);

// True when a Wikipedia page summary describes a person.
bool personPage(const nlohmann::json& summary);

}  // namespace vg
