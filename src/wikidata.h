// Wikidata, the items behind answers written in any language: the search
// for the items an answer names (wbsearchentities), one look at all its
// matches at once (wbgetentities), the choice of the one meant, and what
// the photo search takes from it: its English name, its pictures and its
// article on the answer language's Wikipedia. What Wikidata says is data:
// ids must look like ids, names and titles are capped and made safe, and
// none of them is ever more than text. Nothing is printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "fetch.h"
#include "sources.h"
#include "topic.h"

namespace vg {

// What the photo search takes from the item an answer names.
struct WikidataItem {
  std::string Id;            // "Q243"
  std::string Label;         // its name in the answer language, else the answer as written
  std::string EnglishName;   // its English label, else its English article's title, else its
                             // label for all languages ("mul"); may be empty
  std::string ArticleTitle;  // its article on the answer language's Wikipedia; may be empty
  // Its pictures' file names (without "File:"), in the order they are
  // tried: its images (P18) by rank, preferred before normal, deprecated
  // never, leaving out any that is also its locator map, flag, coat of
  // arms, logo or seal; for a flag question its flags (P41) come first.
  std::vector<std::string> Pictures;
};

// True when an answer is worth asking Wikidata about: a letter and at
// least one more letter or digit ("U2"); an answer of punctuation, digits
// or one letter is not.
bool worthAskingWikidata(std::string_view answer);

// The search for the items whose name in `language` begins with `answer`.
std::string itemSearchURL(std::string_view wikidata, std::string_view answer, std::string_view language);

// The look at the items `ids` (their statements, article links, labels and
// descriptions in `language`, English and "mul"), all in one request.
std::string itemsURL(std::string_view wikidata, const std::vector<std::string>& ids,
                     std::string_view language);

// One match of a search: the item's id and the names it matched by (its
// label, the text matched, its aliases).
struct ItemMatch {
  std::string Id;
  std::vector<std::string> Names;
};

// The matches of a wbsearchentities answer, in its order; a match whose id
// is not an item's ("Q" and digits) is left out.
std::vector<ItemMatch> itemMatchesOf(const nlohmann::json& answer);

// The item meant by `answer` among `matches`, from the wbgetentities
// answer `entities`. A disambiguation page, a Wikimedia list, a family
// name or a given name never counts. The matches with a name equal to the
// answer (case and accents aside) come before those whose names only
// begin with it; in the first group that has any, the first whose kind
// fits `topic` (a capital or city, a country, a taxon, a flag) wins, else
// the first. Nothing when no match counts.
std::optional<WikidataItem> chooseItem(const std::vector<ItemMatch>& matches, const nlohmann::json& entities,
                                       std::string_view answer, std::string_view language, Topic topic);

// How often a Wikidata request is asked again after Wikidata said it lags
// ("maxlag"), waiting waitAfter429 before each repeat.
inline constexpr int repeatsAfterLag = repeatsAfter429;

// The item `answer`, written in `language`, names for a question of
// `topic`: one search and one look at its matches, each asked again after
// `sleep` while Wikidata lags. Nothing when the answer is not worth
// asking, when nothing counts, or when an answer is broken. Errors: the
// network's (see isNetworkFailure), Wikidata's lag that outlasted its
// repeats among them.
Result<std::optional<WikidataItem>> findItem(const Services& services, const SleepFunction& sleep,
                                             std::string_view answer, std::string_view language, Topic topic);

}  // namespace vg
