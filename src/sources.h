// The image services and the filters on their answers: PokeAPI artwork,
// Wikipedia lead images and search titles, Wikimedia Commons and Openverse
// searches. A failure that says nothing of the answer (the network, a
// server error, a page that is not the service's, a wiki that says it
// cannot serve now) is given back as that Error; every other (no such
// page, an unexpected JSON shape, a filtered-out answer) gives the empty
// result. Nothing is printed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "credit.h"
#include "fetch.h"
#include "picture_record.h"
#include "services.h"

namespace vg {

// The JSON object at `url`, read up to `limit` bytes; nothing when the
// service answered without one (no such page, null, a broken answer).
// Errors: the network's, and a wiki's answer that it cannot serve now
// ({"error": {"code": "maxlag"}} and the like: NetworkTrouble::Busy, the
// code as its reason).
Result<std::optional<nlohmann::json>> askService(const Services& services, const std::string& url,
                                                 std::size_t limit = largestJSONBody);

// The PokeAPI name key of an answer: trimmed, lower-cased, spaces to "-",
// "." and "'" removed.
std::string pokemonKey(std::string_view answer);

// The official artwork URL of the Pokémon named `answer` (else its default
// sprite), as the service gave it; empty when there is none.
Result<std::string> pokeAPIOfficialArt(const Services& services, std::string_view answer);

// The lead image of the Wikipedia page `title`, cut at its first "?";
// empty for a disambiguation or person page or without a good image. The
// filters let flag pictures through when `flagPictures` is on, here and
// in the searches below.
Result<std::string> wikiLeadImage(const Services& services, std::string_view title,
                                  bool flagPictures = false);

// The lead image of the article `title` on the Wikipedia at `wiki`, as
// wikiLeadImage gives it, of an article proper alone (its summary's type
// "standard").
Result<std::string> articleLeadImage(const Services& services, std::string_view wiki, std::string_view title,
                                     bool flagPictures = false);

// The first of the Wikipedia search hits for `phrase` whose title holds
// none of the rejection words, as the service wrote it; empty when none.
Result<std::string> wikiSearchTitle(const Services& services, std::string_view phrase);

// Good JPEG, PNG or WebP files of a Commons search for `phrase`, their
// URLs cut at the first "?", in no particular order, each with its file
// page and the request for its credit.
Result<std::vector<Candidate>> commonsURLs(const Services& services, std::string_view phrase,
                                           bool flagPictures = false);

// The Commons files `fileTitles` ("File:…", at most titlesPerRequest) as
// candidates, in the order asked, with the filters of commonsURLs; a file
// Commons does not know or that they refuse is left out. With
// `flagPictures`, an SVG drawing is taken as its PNG rendering (a flag's
// own file is one).
Result<std::vector<Candidate>> commonsFiles(const Services& services,
                                            const std::vector<std::string>& fileTitles,
                                            bool flagPictures = false);

// The width Commons is asked to make previews at: one of the widths
// Wikimedia keeps thumbnails of (other widths are refused).
inline constexpr int commonsPreviewWidth = 330;
// How many file titles one imageinfo request may name.
inline constexpr std::size_t titlesPerRequest = 50;

// The addresses of Commons' previews of the files `fileTitles` ("File:…",
// at most titlesPerRequest), commonsPreviewWidth pixels wide (or the file
// itself when it is narrower), by file title as asked; a file Commons
// does not know is left out.
Result<std::map<std::string, std::string>> commonsPreviews(const Services& services,
                                                           const std::vector<std::string>& fileTitles);

// What commonsPreviews takes from the answer, the asked titles matched
// through its `normalized` list.
std::map<std::string, std::string> commonsPreviewsOf(const nlohmann::json& answer);

// Good picture URLs of an Openverse photograph search, unchanged, each
// with the credit its result gives.
Result<std::vector<Candidate>> openverseURLs(const Services& services, std::string_view phrase,
                                             bool flagPictures = false);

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

// A PokeAPI artwork as a candidate: its own address as the source page.
Candidate pokeAPICandidate(std::string url);

// A Wikipedia lead image as a candidate: a file uploaded to Commons or to
// Wikipedia (its address's "/wikipedia/commons/" or "/wikipedia/LANG/",
// a thumbnail's too) is looked up by its file name on the Wikipedia at
// `wiki` (the English one when empty), whose file pages answer for Commons
// files too.
Candidate leadImageCandidate(const Services& services, std::string url, std::string_view wiki = {});

// The address of the file page `fileTitle` ("File:…") of the wiki whose
// address is `wiki`.
std::string filePageURL(std::string_view wiki, std::string_view fileTitle);

// The address of the request for the metadata of the file page
// `fileTitle` ("File:…") of the wiki whose address is `wiki`.
std::string fileInfoURL(std::string_view wiki, std::string_view fileTitle);

// The candidate's credit completed by its one metadata request, when it
// has one. The request failing in any way, or an answer without the
// file's metadata, leaves the credit as the search knew it: its licence
// unknown.
Credit lookUpCredit(const Services& services, const Candidate& candidate);

// What each source takes from its service's answer, filters included.
std::string officialArtOf(const nlohmann::json& pokemon);
std::string leadImageOf(const nlohmann::json& summary, bool flagPictures = false);
std::string searchTitleOf(const nlohmann::json& answer);
std::vector<Candidate> commonsURLsOf(const ServiceAddresses& addresses, const nlohmann::json& answer,
                                     bool flagPictures = false);
std::vector<Candidate> commonsFilesOf(const ServiceAddresses& addresses, const nlohmann::json& answer,
                                      const std::vector<std::string>& fileTitles, bool flagPictures = false);
std::vector<Candidate> openverseURLsOf(const nlohmann::json& answer, bool flagPictures = false);

// True when the lower-cased text holds a phrase of maps, arms, logos,
// portraits and the like, or (unless `flagPictures`) of flags.
bool badTitle(std::string_view text, bool flagPictures = false);

// True when a picture URL is worth downloading: not empty, not SVG or GIF
// and not badTitle, judged on its part before "?".
bool goodImageURL(std::string_view url, bool flagPictures = false);

// True when a Wikipedia page summary describes a person.
bool personPage(const nlohmann::json& summary);

}  // namespace vg
