// Answers to Wikidata items.
#include "wikidata.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "json_members.h"
#include "markup.h"
#include "text.h"
#include "url.h"

namespace vg {

namespace {

// Items are large (a country's statements run to megabytes), and one look
// takes up to seven of them.
constexpr std::size_t largestItemsBody = 16 * 1024 * 1024;

// The longest name, title or file name taken from Wikidata: a wiki's
// titles are at most 255 bytes.
constexpr std::size_t nameLimit = 255;
// The most pictures of one item that are tried.
constexpr std::size_t mostItemPictures = 10;

// What an item is an instance of (P31) that never makes it the answer's.
constexpr std::array<std::string_view, 7> notAnswers{
    "Q4167410",   // Wikimedia disambiguation page
    "Q13406463",  // Wikimedia list article
    "Q101352",    // family name
    "Q202444",    // given name
    "Q12308941",  // male given name
    "Q11879590",  // female given name
    "Q3409032",   // unisex given name
};

// The kinds (P31) that fit a topic.
constexpr std::array<std::string_view, 6> cityKinds{
    "Q5119",     // capital city
    "Q515",      // city
    "Q1549591",  // big city
    "Q1637706",  // city with millions of inhabitants
    "Q200250",   // metropolis
    "Q174844",   // megacity
};
constexpr std::array<std::string_view, 2> countryKinds{"Q6256" /* country */,
                                                       "Q3624078" /* sovereign state */};
constexpr std::array<std::string_view, 1> taxonKinds{"Q16521"};
constexpr std::array<std::string_view, 2> flagKinds{"Q14660" /* flag */, "Q186516" /* national flag */};

// The properties whose files are never the item's photo: its locator map,
// flag, coat of arms, logo and seal.
constexpr std::array<const char*, 5> notPhotos{"P242", "P41", "P94", "P154", "P158"};

std::span<const std::string_view> kindsOf(Topic topic) {
  switch (topic) {
    case Topic::CapitalCity: return cityKinds;
    case Topic::Country: return countryKinds;
    case Topic::Fish:
    case Topic::FreshwaterFish:
    case Topic::SaltwaterFish: return taxonKinds;
    case Topic::Flag: return flagKinds;
    default: return {};
  }
}

bool isItemId(std::string_view id) {
  return id.size() > 1 && id.size() <= 12 && id[0] == 'Q' && isDigits(id.substr(1));
}

// The value of a label or sitelink object ({"value": …} or {"title": …}).
std::string nameIn(const nlohmann::json& object, const char* group, const std::string& key,
                   const char* field) {
  const nlohmann::json* all = objectMember(object, group);
  const nlohmann::json* one = all ? objectMember(*all, key.c_str()) : nullptr;
  return one ? safeText(textMember(*one, field), nameLimit) : std::string();
}

// A statement's value: its text (a file name), or the id of the item it
// names.
std::string valueOf(const nlohmann::json& statement) {
  const nlohmann::json* snak = objectMember(statement, "mainsnak");
  const nlohmann::json* data = snak ? objectMember(*snak, "datavalue") : nullptr;
  if (!data || !data->contains("value")) return {};
  const nlohmann::json& value = (*data)["value"];
  if (value.is_string()) return value.get<std::string>();
  if (std::string id = textMember(value, "id"); !id.empty()) return id;
  // Older answers name an item by its number alone.
  const int number = numberMember(value, "numeric-id");
  if (number <= 0) return {};
  std::string id = "Q";
  id += std::to_string(number);
  return id;
}

// The values of the item's statements of `property`, preferred ones
// before normal ones, deprecated ones never.
std::vector<std::string> valuesOf(const nlohmann::json& entity, const char* property) {
  std::vector<std::string> preferred, normal;
  const nlohmann::json* claims = objectMember(entity, "claims");
  const nlohmann::json* statements = claims ? arrayMember(*claims, property) : nullptr;
  if (!statements) return {};
  for (const nlohmann::json& statement : *statements) {
    const std::string rank = textMember(statement, "rank");
    std::string value = valueOf(statement);
    if (value.empty() || value.size() > nameLimit) continue;
    if (rank == "preferred") {
      preferred.push_back(std::move(value));
    } else if (rank == "normal" || rank.empty()) {
      normal.push_back(std::move(value));
    }
  }
  preferred.insert(preferred.end(), normal.begin(), normal.end());
  return preferred;
}

// A file name as the wiki spells it: spaces for underscores.
std::string fileSpelling(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

// A file name that can be asked for: none of the characters a wiki's
// titles cannot hold ("|" would part a list of titles), no control
// characters.
bool usableFileName(std::string_view name) {
  return !name.empty() && name.find_first_of("|#<>[]{}") == std::string_view::npos &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::vector<std::string> picturesOf(const nlohmann::json& entity, Topic topic) {
  std::set<std::string> refused;
  for (const char* property : notPhotos) {
    if (topic == Topic::Flag && std::string_view(property) == "P41") continue;
    for (const std::string& file : valuesOf(entity, property)) refused.insert(fileSpelling(file));
  }
  std::vector<std::string> pictures;
  std::set<std::string> taken;
  const auto take = [&](const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      const std::string name = fileSpelling(file);
      if (pictures.size() < mostItemPictures && usableFileName(name) && !refused.contains(name) &&
          taken.insert(name).second) {
        pictures.push_back(name);
      }
    }
  };
  if (topic == Topic::Flag) take(valuesOf(entity, "P41"));
  take(valuesOf(entity, "P18"));
  return pictures;
}

// The entity of `id` in a wbgetentities answer: under its own key, or
// (a redirect) under the id it was asked by.
const nlohmann::json* entityOf(const nlohmann::json& answer, const std::string& id) {
  const nlohmann::json* entities = objectMember(answer, "entities");
  if (!entities) return nullptr;
  const nlohmann::json* entity = objectMember(*entities, id.c_str());
  if (!entity || entity->contains("missing")) return nullptr;
  return entity;
}

bool isAnswer(const nlohmann::json& entity) {
  for (const std::string& kind : valuesOf(entity, "P31")) {
    if (std::find(notAnswers.begin(), notAnswers.end(), kind) != notAnswers.end()) return false;
  }
  return true;
}

bool fits(const nlohmann::json& entity, Topic topic) {
  const std::span<const std::string_view> kinds = kindsOf(topic);
  for (const std::string& kind : valuesOf(entity, "P31")) {
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return true;
  }
  return false;
}

// The site id of a language's Wikipedia: "nlwiki", "zh_yuewiki"; Norwegian
// Bokmål's wiki is "nowiki".
std::string siteOf(std::string_view language) {
  std::string site(language == "nb" ? std::string_view("no") : language);
  std::replace(site.begin(), site.end(), '-', '_');
  return site + "wiki";
}

WikidataItem itemOf(const std::string& id, const nlohmann::json& entity, std::string_view answer,
                    std::string_view language, Topic topic) {
  const std::string code(language);
  WikidataItem item;
  item.Id = id;
  item.Label = nameIn(entity, "labels", code, "value");
  if (item.Label.empty()) item.Label = safeText(answer, nameLimit);
  item.EnglishName = nameIn(entity, "labels", "en", "value");
  if (item.EnglishName.empty()) item.EnglishName = nameIn(entity, "sitelinks", "enwiki", "title");
  if (item.EnglishName.empty()) item.EnglishName = nameIn(entity, "labels", "mul", "value");
  item.ArticleTitle = nameIn(entity, "sitelinks", siteOf(language), "title");
  item.Pictures = picturesOf(entity, topic);
  return item;
}

// The answer at `url`, asked again while Wikidata lags.
Result<std::optional<nlohmann::json>> askWikidata(const Services& services, const SleepFunction& sleep,
                                                  const std::string& url, std::size_t limit) {
  for (int attempt = 0;; ++attempt) {
    auto answer = askService(services, url, limit);
    const bool lags =
        !answer && answer.error().Network == NetworkTrouble::Busy && answer.error().Reason == "maxlag";
    if (!lags || attempt >= repeatsAfterLag) return answer;
    sleep(waitAfter429);
  }
}

}  // namespace

bool worthAskingWikidata(std::string_view answer) {
  std::size_t letters = 0, digits = 0;
  for (std::size_t position = 0; position < answer.size();) {
    const char32_t c = decodeNext(answer, position);
    letters += isLetter(c) ? 1 : 0;
    digits += isDecimalDigit(c) ? 1 : 0;
  }
  return letters > 0 && letters + digits >= 2;
}

std::string itemSearchURL(std::string_view wikidata, std::string_view answer, std::string_view language) {
  return std::string(wikidata) + "/w/api.php" +
         queryString({{"action", "wbsearchentities"},
                      {"format", "json"},
                      {"language", std::string(language)},
                      {"search", std::string(answer)},
                      {"type", "item"},
                      {"uselang", std::string(language)}});
}

std::string itemsURL(std::string_view wikidata, const std::vector<std::string>& ids,
                     std::string_view language) {
  std::string languages(language);
  for (const std::string_view other : {std::string_view("en"), std::string_view("mul")}) {
    if (other != language) languages.append("|").append(other);
  }
  return std::string(wikidata) + "/w/api.php" +
         queryString({{"action", "wbgetentities"},
                      {"format", "json"},
                      {"ids", joinedWith(ids, "|")},
                      {"languages", languages},
                      {"props", "claims|sitelinks|labels|descriptions"}});
}

std::vector<ItemMatch> itemMatchesOf(const nlohmann::json& answer) {
  std::vector<ItemMatch> matches;
  const nlohmann::json* found = arrayMember(answer, "search");
  if (!found) return matches;
  for (const nlohmann::json& hit : *found) {
    ItemMatch match{textMember(hit, "id"), {}};
    if (!isItemId(match.Id) || std::any_of(matches.begin(), matches.end(), [&match](const ItemMatch& other) {
          return other.Id == match.Id;
        })) {
      continue;
    }
    const auto name = [&match](std::string text) {
      if (!text.empty()) match.Names.push_back(safeText(text, nameLimit));
    };
    name(textMember(hit, "label"));
    if (const nlohmann::json* matched = objectMember(hit, "match")) name(textMember(*matched, "text"));
    if (const nlohmann::json* aliases = arrayMember(hit, "aliases")) {
      for (const nlohmann::json& alias : *aliases) {
        if (alias.is_string()) name(alias.get<std::string>());
      }
    }
    matches.push_back(std::move(match));
  }
  return matches;
}

std::optional<WikidataItem> chooseItem(const std::vector<ItemMatch>& matches, const nlohmann::json& entities,
                                       std::string_view answer, std::string_view language, Topic topic) {
  const std::string wanted = folded(trim(answer));
  // The matches that count: those named as the answer, then those whose
  // names begin with it.
  std::array<std::vector<std::pair<std::string, const nlohmann::json*>>, 2> groups;
  for (const ItemMatch& match : matches) {
    const nlohmann::json* entity = entityOf(entities, match.Id);
    if (!entity || !isAnswer(*entity)) continue;
    bool equal = false, begins = false;
    for (const std::string& name : match.Names) {
      const std::string folding = folded(trim(name));
      equal = equal || folding == wanted;
      begins = begins || folding.starts_with(wanted);
    }
    if (equal || begins) groups[equal ? 0 : 1].push_back({match.Id, entity});
  }
  for (const auto& group : groups) {
    if (group.empty()) continue;
    const auto fitting = std::find_if(group.begin(), group.end(), [topic](const auto& candidate) {
      return fits(*candidate.second, topic);
    });
    const auto& [id, entity] = fitting != group.end() ? *fitting : group.front();
    return itemOf(id, *entity, answer, language, topic);
  }
  return std::nullopt;
}

Result<std::optional<WikidataItem>> findItem(const Services& services, const SleepFunction& sleep,
                                             std::string_view answer, std::string_view language,
                                             Topic topic) {
  if (!worthAskingWikidata(answer)) return std::nullopt;
  const std::string wikidata = services.Addresses.Wikidata;
  auto searched =
      askWikidata(services, sleep, itemSearchURL(wikidata, trim(answer), language), largestJSONBody);
  if (!searched) return std::unexpected(std::move(searched.error()));
  if (!searched->has_value()) return std::nullopt;
  const std::vector<ItemMatch> matches = itemMatchesOf(**searched);
  if (matches.empty()) return std::nullopt;
  std::vector<std::string> ids;
  for (const ItemMatch& match : matches) ids.push_back(match.Id);
  auto entities = askWikidata(services, sleep, itemsURL(wikidata, ids, language), largestItemsBody);
  if (!entities) return std::unexpected(std::move(entities.error()));
  if (!entities->has_value()) return std::nullopt;
  return chooseItem(matches, **entities, answer, language, topic);
}

}  // namespace vg
