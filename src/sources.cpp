// Asking the image services and filtering their answers.
#include "sources.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "json_members.h"
#include "markup.h"
#include "text.h"
#include "url.h"

namespace vg {

namespace {

// badTitle compares these with lower-cased text, so an entry with a capital letter would never
// match.
constexpr std::array<std::string_view, 16> badTitlePhrases{
    "coat of arms", "coa of",  "seal of",  "map of",    "locator",     "location map",
    "icon",         "logo",    "wordmark", "emblem of", "portrait of", "self-portrait",
    "headshot",     "mugshot", "passport", "stamp of"};
// Two spellings, because badTitle is given both page titles, which have spaces, and address paths,
// where the file name has underscores.
constexpr std::array<std::string_view, 2> flagPhrases{"flag of", "flag_of"};

// Looked for by personPage in a page summary's description, extract and title together; a match
// means that the page's lead image is not used.
constexpr std::array<std::string_view, 19> personPhrases{
    "politician", "president of", "prime minister", "king of",       "queen of",
    "actor",      "actress",      "singer",         "composer",      "writer",
    "poet",       "footballer",   "soccer player",  "athlete",       "painter",
    "artist",     "businessman",  "businesswoman",  "philanthropist"};

// Looked for in the lower-cased title of a search hit alone, not in its text; a match makes
// searchTitleOf go on to the next hit.
constexpr std::array<std::string_view, 9> searchRejections{"disambiguation", "portrait", "politician",
                                                           "actor",          "writer",   "president",
                                                           "footballer",     "singer",   "composer"};

// Compared with the lower-cased MIME type the wiki reports. An SVG drawing is not listed, as
// commonsCandidateOf lets it in by a separate test.
constexpr std::array<std::string_view, 3> commonsTypes{"image/jpeg", "image/png", "image/webp"};

// The codes of a wiki's error answer that say it cannot serve now rather
// than that the request is wrong; "internal_api_error_" begins a family.
constexpr std::array<std::string_view, 3> busyCodes{"ratelimited", "maxlag", "readonly"};
constexpr std::string_view internalErrorCode = "internal_api_error_";

// The code of a wiki's error answer ({"error": {"code": …}}) when it says
// the wiki cannot serve now; empty otherwise.
std::string busyCodeOf(const nlohmann::json& answer) {
  const nlohmann::json* error = objectMember(answer, "error");
  if (!error) return {};
  std::string code = textMember(*error, "code");
  const bool busy = std::find(busyCodes.begin(), busyCodes.end(), code) != busyCodes.end() ||
                    code.starts_with(internalErrorCode);
  // Another error code gives the empty string too, so askService hands such an answer on as it is;
  // having no "query" member, it reads as "nothing found".
  return busy ? code : std::string();
}

}  // namespace

// Sorts what came back three ways: an error when the network or a busy service stood in the way,
// an empty optional when there is no usable answer, and otherwise the JSON. Callers can thus tell
// "nothing there" from "could not ask".
Result<std::optional<nlohmann::json>> askService(const Services& services, const std::string& url,
                                                 std::size_t limit) {
  auto answer = services.Client.getJSON(url, limit);
  if (!answer) {
    // Only the network's failures are passed up. Any other failure becomes the same empty optional
    // as a missing answer, so one bad title does not look like a lost connection.
    if (isNetworkFailure(answer.error())) return std::unexpected(std::move(answer.error()));
    return std::nullopt;
  }
  if (answer->has_value()) {
    // MediaWiki reports its errors inside an ordinary JSON answer, so a fetch that went well must
    // still be looked into. A busy wiki is turned into a network error here; otherwise it would
    // pass for a wiki that has no such picture.
    if (std::string code = busyCodeOf(**answer); !code.empty()) {
      return std::unexpected(Error::network("read", url, std::move(code), NetworkTrouble::Busy));
    }
  }
  return std::move(*answer);
}

namespace {

// What `read` takes from the answer at `url`, the empty result when there
// is none, or the network's error.
template <class Read>
auto readAnswer(const Services& services, const std::string& url, Read read)
    -> Result<decltype(read(std::declval<const nlohmann::json&>()))> {
  // The JSON lives in this local and is gone on return, so `read` must give back values of its
  // own, never pointers or views into its argument.
  auto answer = askService(services, url);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // The braces make a successful Result with an empty value, such as an empty string or list, not
  // an error.
  if (!answer->has_value()) return {};
  return read(**answer);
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
  // The JSON library keeps an object's members sorted by key, so the "first" text is that of the
  // alphabetically first language code: "de" comes before "fr". The member "_type" describes the
  // value and is no language.
  for (const auto& [language, text] : value.items()) {
    if (language != "_type" && text.is_string()) return text.get<std::string>();
  }
  return {};
}

// A MediaWiki action-interface query of `wiki` ("/w/api.php", action
// "query", JSON) with `pairs` besides.
std::string wikiQuery(std::string_view wiki, std::vector<std::pair<std::string, std::string>> pairs) {
  pairs.push_back({"action", "query"});
  pairs.push_back({"format", "json"});
  // The base address must come without a slash at its end, as the path added here begins with one.
  return std::string(wiki) + "/w/api.php" + queryString(std::move(pairs));
}

// The pages of a query's answer, `query.pages`: an object keyed by page id
// (format version 1) or an array (version 2); what is no object is passed
// over.
std::vector<const nlohmann::json*> queryPages(const nlohmann::json& answer) {
  // The pointers lead into `answer`, which must outlive the list and stay unchanged while it is
  // used.
  std::vector<const nlohmann::json*> pages;
  const nlohmann::json* query = objectMember(answer, "query");
  if (!query || !query->contains("pages")) return pages;
  const nlohmann::json& all = (*query)["pages"];
  if (!all.is_object() && !all.is_array()) return pages;
  // Iterating over a JSON object gives its values, so one loop serves both forms. With version 1
  // the pages come in the text order of their ids, "100" before "99", which is why commonsFilesOf
  // restores the order asked for.
  for (const nlohmann::json& page : all) {
    if (page.is_object()) pages.push_back(&page);
  }
  return pages;
}

// The file page and its metadata in an imageinfo answer.
std::optional<std::pair<const nlohmann::json*, const nlohmann::json*>> fileMetadata(
    const nlohmann::json& answer) {
  for (const nlohmann::json* pagePointer : queryPages(answer)) {
    const nlohmann::json& page = *pagePointer;
    const nlohmann::json* infos = arrayMember(page, "imageinfo");
    if (!infos) continue;
    for (const nlohmann::json& info : *infos) {
      // Only an entry whose "extmetadata" is an object is given, and fileCreditOf relies on this
      // when it reads that member without a test. Both pointers lead into `answer` and are valid
      // as long as it is.
      if (objectMember(info, "extmetadata")) return std::pair{&page, &info};
    }
  }
  return std::nullopt;
}

// The candidate a Commons file page of an imageinfo answer (iiprop
// url|size|mime) makes: nothing when its title is bad, its type is not a
// JPEG, PNG or WebP file (nor, with `renderedSVG`, an SVG drawing, whose
// PNG rendering is taken), or its address is not a good one.
std::optional<Candidate> commonsCandidateOf(const ServiceAddresses& addresses, const nlohmann::json& page,
                                            bool flagPictures, bool renderedSVG = false) {
  const std::string title = textMember(page, "title");
  // An empty title passes this test; the page can still give a picture, but only the address and
  // sizes, without a title or credit request.
  if (badTitle(title, flagPictures)) return std::nullopt;
  const nlohmann::json* infos = arrayMember(page, "imageinfo");
  if (!infos || infos->empty()) return std::nullopt;
  const nlohmann::json& info = infos->front();
  const std::string mime = lower(textMember(info, "mime"));
  const bool drawing = renderedSVG && mime == "image/svg+xml";
  if (!drawing && std::find(commonsTypes.begin(), commonsTypes.end(), mime) == commonsTypes.end()) {
    return std::nullopt;
  }
  // The scaled rendering is preferred; it is in the answer because the queries ask for one with
  // "iiurlwidth".
  std::string url = textMember(info, "thumburl");
  // For a drawing only the rendering will do, since "url" is the SVG file itself. Without a
  // rendering the address stays empty and goodImageURL refuses it.
  if (url.empty() && !drawing) url = textMember(info, "url");
  if (!goodImageURL(url, flagPictures)) return std::nullopt;
  Candidate candidate{beforeQuery(url), {}, {}};
  // These are the sizes of the original file, not of the rendering at the address: a 4000 × 3000
  // photograph is recorded as such although its 1280 pixel wide rendering is fetched.
  candidate.Width = numberMember(info, "width");
  candidate.Height = numberMember(info, "height");
  candidate.Attribution.Via = viaCommons;
  candidate.Attribution.SourcePage = webAddress(textMember(info, "descriptionurl"));
  if (!title.empty()) {  // a page without its title cannot be asked about
    candidate.Attribution.Title = workTitleOf(title);
    if (candidate.Attribution.SourcePage.empty()) {
      candidate.Attribution.SourcePage = filePageURL(addresses.Commons, title);
    }
    // This answer was not asked for author or licence, so the address of a second query is kept
    // for lookUpCredit to use later.
    candidate.CreditRequest = fileInfoURL(addresses.Commons, title);
    candidate.FileTitle = title;
  }
  return candidate;
}

}  // namespace

// Makes the name as PokeAPI writes it in its addresses: "Mr. Mime" is lowered, loses its full stop
// and gets a hyphen for the space, giving "mr-mime"; "Farfetch'd" becomes "farfetchd".
std::string pokemonKey(std::string_view answer) {
  std::string key;
  for (const char c : lower(trim(answer))) {
    if (c == ' ') {
      key += '-';
    } else if (c != '.' && c != '\'') {
      key += c;
    }
  }
  return key;
}

std::string officialArtOf(const nlohmann::json& pokemon) {
  const nlohmann::json* sprites = objectMember(pokemon, "sprites");
  if (!sprites) return {};
  if (const nlohmann::json* other = objectMember(*sprites, "other")) {
    if (const nlohmann::json* artwork = objectMember(*other, "official-artwork")) {
      // An empty address is not returned from here, so that the plain front sprite below still
      // gets its turn.
      if (std::string url = textMember(*artwork, "front_default"); !url.empty()) return url;
    }
  }
  return textMember(*sprites, "front_default");
}

Result<std::string> pokeAPIOfficialArt(const Services& services, std::string_view answer) {
  return readAnswer(services,
                    services.Addresses.PokeAPI + "/api/v2/pokemon/" + escapePathSegment(pokemonKey(answer)),
                    officialArtOf);
}

// Gives the first acceptable address, the original before the thumbnail, or an empty string for a
// disambiguation page, a person's page or a page without a usable picture.
std::string leadImageOf(const nlohmann::json& summary, bool flagPictures) {
  if (textMember(summary, "type") == "disambiguation" || personPage(summary)) return {};
  for (const char* image : {"originalimage", "thumbnail"}) {
    if (const nlohmann::json* picture = objectMember(summary, image)) {
      const std::string source = textMember(*picture, "source");
      // The thumbnail can pass where the original fails: "Atom.svg" is refused for its ending,
      // while its rendering "330px-Atom.svg.png" is accepted.
      if (goodImageURL(source, flagPictures)) return beforeQuery(source);
    }
  }
  return {};
}

Result<std::string> wikiLeadImage(const Services& services, std::string_view title, bool flagPictures) {
  return readAnswer(
      services, services.Addresses.Wikipedia + "/api/rest_v1/page/summary/" + escapePathSegment(title),
      [flagPictures](const nlohmann::json& summary) { return leadImageOf(summary, flagPictures); });
}

Result<std::string> articleLeadImage(const Services& services, std::string_view wiki, std::string_view title,
                                     bool flagPictures) {
  return readAnswer(services, std::string(wiki) + "/api/rest_v1/page/summary/" + escapePathSegment(title),
                    [flagPictures](const nlohmann::json& summary) {
                      // Stricter than leadImageOf alone, which turns away only disambiguation
                      // pages by type: here a main page, or a summary without a type, gives
                      // nothing either.
                      return textMember(summary, "type") == "standard" ? leadImageOf(summary, flagPictures)
                                                                       : std::string();
                    });
}

// Five hits are asked for although one title is given back, so that searchTitleOf has others to
// turn to when it refuses the first.
Result<std::string> wikiSearchTitle(const Services& services, std::string_view phrase) {
  return readAnswer(services,
                    wikiQuery(services.Addresses.Wikipedia,
                              {{"list", "search"}, {"srlimit", "5"}, {"srsearch", std::string(phrase)}}),
                    searchTitleOf);
}

std::string searchTitleOf(const nlohmann::json& answer) {
  const nlohmann::json* query = objectMember(answer, "query");
  const nlohmann::json* hits = query ? arrayMember(*query, "search") : nullptr;
  if (!hits) return {};
  for (const nlohmann::json& hit : *hits) {
    std::string title = textMember(hit, "title");
    // The hits are tried in the wiki's order: with "Mercury (disambiguation)" before "Mercury
    // (planet)", the first is passed over and the second returned.
    if (title.empty() || containsAny(lower(title), searchRejections)) continue;
    return title;
  }
  return {};
}

// The search serves as a generator, so one request both finds the files and brings their
// addresses, sizes and types. Namespace 6 is that of file pages; without it the search would look
// among other pages. At most eight files come back, before the filtering in commonsURLsOf.
Result<std::vector<Candidate>> commonsURLs(const Services& services, std::string_view phrase,
                                           bool flagPictures) {
  return readAnswer(services,
                    wikiQuery(services.Addresses.Commons, {{"generator", "search"},
                                                           {"gsrlimit", "8"},
                                                           {"gsrnamespace", "6"},
                                                           {"gsrsearch", std::string(phrase)},
                                                           {"iiprop", "url|size|mime"},
                                                           {"iiurlwidth", "1280"},
                                                           {"prop", "imageinfo"}}),
                    [&services, flagPictures](const nlohmann::json& answer) {
                      // The references held by this lambda are sound because readAnswer calls it
                      // before returning and does not keep it.
                      return commonsURLsOf(services.Addresses, answer, flagPictures);
                    });
}

std::vector<Candidate> commonsURLsOf(const ServiceAddresses& addresses, const nlohmann::json& answer,
                                     bool flagPictures) {
  std::vector<Candidate> urls;
  for (const nlohmann::json* page : queryPages(answer)) {
    if (std::optional<Candidate> candidate = commonsCandidateOf(addresses, *page, flagPictures)) {
      urls.push_back(std::move(*candidate));
    }
  }
  return urls;
}

// All titles go out in one request, parted by "|", a character that MediaWiki allows in no page
// title.
Result<std::vector<Candidate>> commonsFiles(const Services& services,
                                            const std::vector<std::string>& fileTitles, bool flagPictures) {
  // Without titles there is nothing to ask, so the empty list is given without a request.
  if (fileTitles.empty()) return std::vector<Candidate>{};
  return readAnswer(services,
                    wikiQuery(services.Addresses.Commons, {{"iiprop", "url|size|mime"},
                                                           {"iiurlwidth", "1280"},
                                                           {"prop", "imageinfo"},
                                                           {"titles", joinedWith(fileTitles, "|")}}),
                    [&services, &fileTitles, flagPictures](const nlohmann::json& answer) {
                      return commonsFilesOf(services.Addresses, answer, fileTitles, flagPictures);
                    });
}

std::vector<Candidate> commonsFilesOf(const ServiceAddresses& addresses, const nlohmann::json& answer,
                                      const std::vector<std::string>& fileTitles, bool flagPictures) {
  // The pages come keyed by page id, each under the wiki's spelling of
  // its title (spaces for underscores).
  const auto spelt = [](std::string title) {
    // Applied to the wiki's titles and to those asked for, so that "File:A_b.jpg" and "File:A
    // b.jpg" meet under one key.
    std::replace(title.begin(), title.end(), '_', ' ');
    return title;
  };
  std::map<std::string, Candidate> found;
  for (const nlohmann::json* page : queryPages(answer)) {
    // The second `flagPictures` is passed as `renderedSVG`: when flags are wanted, SVG drawings
    // are let in as well, because Commons keeps most flags in that form.
    if (std::optional<Candidate> candidate =
            commonsCandidateOf(addresses, *page, flagPictures, flagPictures)) {
      found.try_emplace(spelt(textMember(*page, "title")), std::move(*candidate));
    }
  }
  std::vector<Candidate> files;
  // Going through the titles asked for, rather than the pages, gives the files in the caller's
  // order; titles without a usable file are left out.
  for (const std::string& title : fileTitles) {
    if (auto file = found.find(spelt(title)); file != found.end()) {
      files.push_back(std::move(file->second));
      // The candidate has just been moved from, so its entry must go: a title listed twice would
      // otherwise give a second, emptied candidate.
      found.erase(file);
    }
  }
  return files;
}

Result<std::vector<Candidate>> openverseURLs(const Services& services, std::string_view phrase,
                                             bool flagPictures) {
  return readAnswer(
      services,
      services.Addresses.Openverse + "/v1/images/" +
          queryString({{"category", "photograph"}, {"page_size", "8"}, {"q", std::string(phrase)}}),
      [flagPictures](const nlohmann::json& answer) { return openverseURLsOf(answer, flagPictures); });
}

std::vector<Candidate> openverseURLsOf(const nlohmann::json& answer, bool flagPictures) {
  std::vector<Candidate> urls;
  const nlohmann::json* results = arrayMember(answer, "results");
  if (!results) return urls;
  for (const nlohmann::json& result : *results) {
    if (badTitle(textMember(result, "title"), flagPictures)) continue;
    std::string url = textMember(result, "url");
    // The address keeps its query, unlike those from Wikimedia, because on the many other hosts
    // Openverse points to the query may decide which picture is served.
    if (!goodImageURL(url, flagPictures)) continue;
    // Openverse sends the credit along with the hit, so no credit request is set and lookUpCredit
    // gives this credit back without asking.
    Candidate candidate{std::move(url), openverseCreditOf(result), {}};
    candidate.Width = numberMember(result, "width");
    candidate.Height = numberMember(result, "height");
    urls.push_back(std::move(candidate));
  }
  return urls;
}

Result<std::map<std::string, std::string>> commonsPreviews(const Services& services,
                                                           const std::vector<std::string>& fileTitles) {
  return readAnswer(
      services,
      wikiQuery(services.Addresses.Commons, {{"iiprop", "url"},
                                             {"iiurlwidth", std::to_string(commonsPreviewWidth)},
                                             {"prop", "imageinfo"},
                                             {"titles", joinedWith(fileTitles, "|")}}),
      commonsPreviewsOf);
}

std::map<std::string, std::string> commonsPreviewsOf(const nlohmann::json& answer) {
  std::map<std::string, std::string> previews;
  // The wiki answers under its own spelling of a title ("File:A b.jpg"
  // for "File:A_b.jpg") and lists what it changed.
  std::map<std::string, std::string> asked;
  const nlohmann::json* query = objectMember(answer, "query");
  if (const nlohmann::json* normalized = query ? arrayMember(*query, "normalized") : nullptr) {
    // Maps the wiki's spelling back to the caller's, as the pages below carry only the former.
    for (const nlohmann::json& pair : *normalized) asked[textMember(pair, "to")] = textMember(pair, "from");
  }
  for (const nlohmann::json* pagePointer : queryPages(answer)) {
    const nlohmann::json& page = *pagePointer;
    const nlohmann::json* infos = arrayMember(page, "imageinfo");
    // A title without a file has no "imageinfo" and simply gets no entry in the result.
    if (!infos || infos->empty() || !infos->front().is_object()) continue;
    std::string url = textMember(infos->front(), "thumburl");
    if (url.empty()) url = textMember(infos->front(), "url");
    if (!isWebAddress(url)) continue;
    const std::string title = textMember(page, "title");
    const auto original = asked.find(title);
    // The key is the title as the caller wrote it, so that it can be looked up unchanged; a title
    // the wiki did not alter is its own key.
    previews[original == asked.end() ? title : original->second] = beforeQuery(url);
  }
  return previews;
}

std::string workTitleOf(std::string_view filePageTitle) {
  std::string title(filePageTitle);
  // Only the part up to the first colon goes, whatever the namespace is called: "File:Rome:
  // Forum.jpg" keeps "Rome: Forum.jpg".
  if (const auto colon = title.find(':'); colon != std::string::npos) title.erase(0, colon + 1);
  // An ending counts as an extension when it has at most five characters, dot included: ".jpeg" is
  // cut off, but the last dot of "St. Louis at night" begins a longer piece and stays.
  if (const auto dot = title.rfind('.'); dot != std::string::npos && title.size() - dot <= 5)
    title.erase(dot);
  std::replace(title.begin(), title.end(), '_', ' ');
  return safeText(title, titleLimit);
}

// Builds the licence's usual short name from its code: "by-sa" with "4.0" gives "CC BY-SA 4.0",
// and "cc0" with "1.0" gives "CC0 1.0". Without a code the result is empty, even when there is a
// version.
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
  // Openverse passes on titles and names as their sources wrote them,
  // markup and character references included.
  credit.Title = htmlText(textMember(result, "title"), titleLimit);
  credit.Author = htmlText(textMember(result, "creator"), authorLimit);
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
  // A file page without an object name still gets a title, made from its file name.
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
    // A file that is not free is marked even when no licence name is known, so that it never looks
    // merely unlabelled.
    credit.Licence =
        credit.Licence.empty() ? std::string(notFreeAlone) : credit.Licence + std::string(notFreeMark);
  }
  credit.LicenceURL = webAddress(fieldValue(metadata, "LicenseUrl"));
  credit.SourcePage = webAddress(textMember(*info, "descriptionurl"));
  // The service is not filled in here, as the answer does not tell it; lookUpCredit keeps the one
  // from the candidate.
  return credit;
}

Candidate pokeAPICandidate(std::string url) {
  Candidate candidate{std::move(url), {}, {}};
  candidate.Attribution.Via = viaPokeAPI;
  // Read from the candidate because `url` has been moved from by now.
  candidate.Attribution.SourcePage = webAddress(candidate.URL);
  return candidate;
}

Candidate leadImageCandidate(const Services& services, std::string url, std::string_view wiki) {
  // An empty `wiki` stands for the English Wikipedia.
  const std::string ownWiki = wiki.empty() ? services.Addresses.Wikipedia : std::string(wiki);
  Candidate candidate{std::move(url), {}, {}};
  candidate.Attribution.Via = viaWikipedia;
  // ".../wikipedia/commons/a/ab/NAME" or, for a thumbnail,
  // ".../wikipedia/commons/thumb/a/ab/NAME/330px-NAME".
  const std::string path = beforeQuery(candidate.URL);
  const std::size_t folders = path.find("/wikipedia/");
  // An address laid out differently still gives a candidate, credited to Wikipedia alone, without
  // a title, source page or credit request. The same holds for the early returns below.
  if (folders == std::string::npos) return candidate;
  // The parts are views into `path`, which must therefore stay unchanged until the last of them is
  // used.
  std::vector<std::string_view> parts;
  for (std::string_view rest = std::string_view(path).substr(folders + 1); !rest.empty();) {
    const std::size_t slash = rest.find('/');
    parts.push_back(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  // "wikipedia", the wiki, ["thumb",] two hash folders, the name.
  const bool thumbnail = parts.size() > 2 && parts[2] == "thumb";
  // Counted from 0, "wikipedia/commons/a/ab/NAME" has its name at 4. "thumb" moves it to 5, and
  // the scaled file's own name, "330px-NAME", at 6 is not used.
  const std::size_t nameAt = thumbnail ? 5 : 4;
  if (parts.size() <= nameAt) return candidate;
  // Decoded because the functions below escape the name again: left as it is, "%28" would become
  // "%2528" and name no file.
  const std::string name = percentDecoded(parts[nameAt]);
  if (name.empty()) return candidate;
  // The second part is "commons" for a shared file, or a language code such as "en" for one kept
  // by that Wikipedia itself.
  const bool onCommons = parts[1] == "commons";
  if (onCommons) candidate.Attribution.Via = viaCommons;
  candidate.Attribution.Title = workTitleOf("File:" + name);
  candidate.Attribution.SourcePage =
      filePageURL(onCommons ? services.Addresses.Commons : ownWiki, "File:" + name);
  // The Wikipedia is asked even for a file on Commons, as it answers for shared files as well as
  // its own.
  candidate.CreditRequest = fileInfoURL(ownWiki, "File:" + name);
  return candidate;
}

std::string filePageURL(std::string_view wiki, std::string_view fileTitle) {
  std::string title(fileTitle);
  // Wikis write spaces as underscores in page addresses; this must come before the escaping, which
  // would encode the spaces.
  std::replace(title.begin(), title.end(), ' ', '_');
  return webAddress(std::string(wiki) + "/wiki/" + escapePathSegment(title));
}

std::string fileInfoURL(std::string_view wiki, std::string_view fileTitle) {
  // The filter limits the metadata sent back, so a field newly read in fileCreditOf must be named
  // here too or it will be empty. English is asked for, which fieldValue also prefers among
  // several languages.
  return wikiQuery(wiki, {{"formatversion", "2"},
                          {"iiextmetadatafilter",
                           "ObjectName|Artist|Credit|LicenseShortName|LicenseUrl|"
                           "AttributionRequired|NonFree"},
                          {"iiextmetadatalanguage", "en"},
                          {"iiprop", "extmetadata|url"},
                          {"prop", "imageinfo"},
                          {"titles", std::string(fileTitle)}});
}

// Never fails: when there is no request, no answer or no metadata in it, the credit the candidate
// came with is returned unchanged.
Credit lookUpCredit(const Services& services, const Candidate& candidate) {
  Credit credit = candidate.Attribution;
  if (candidate.CreditRequest.empty()) return credit;
  const auto answer = services.Client.getJSON(candidate.CreditRequest);
  if (!answer || !answer->has_value()) return credit;
  const std::optional<Credit> facts = fileCreditOf(**answer);
  if (!facts) return credit;
  if (!facts->Title.empty()) credit.Title = facts->Title;
  // Author, licence and licence address are replaced together, even by empty values, so that they
  // come from one source. Title and source page are replaced only by something, as the candidate's
  // own are usable.
  credit.Author = facts->Author;
  credit.Licence = facts->Licence;
  credit.LicenceURL = facts->LicenceURL;
  if (!facts->SourcePage.empty()) credit.SourcePage = facts->SourcePage;
  return credit;
}

bool badTitle(std::string_view text, bool flagPictures) {
  const std::string lowered = lower(text);
  // `flagPictures` lifts only the ban on flags: "Flag of France" then passes, while "Coat of arms
  // of France" is refused either way.
  return containsAny(lowered, badTitlePhrases) || (!flagPictures && containsAny(lowered, flagPhrases));
}

bool goodImageURL(std::string_view url, bool flagPictures) {
  if (url.empty()) return false;
  // The query is cut off first, so that an ending is recognised in "drawing.svg?width=300" as
  // well. Only the last ending counts, which lets a rendering named "drawing.svg.png" through.
  const std::string path = lower(beforeQuery(url));
  if (path.ends_with(".svg") || path.ends_with(".gif")) return false;
  return !badTitle(path, flagPictures);
}

bool personPage(const nlohmann::json& summary) {
  // The three texts are joined so that one search covers them. A description such as "French
  // painter" is enough, and so is a phrase that appears only in the extract.
  const std::string text = lower(textMember(summary, "description") + " " + textMember(summary, "extract") +
                                 " " + textMember(summary, "title"));
  return containsAny(text, personPhrases);
}

}  // namespace vg
