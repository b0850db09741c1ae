// Question topics: what a question's folder and clue say it is about
// (`contextOf`), which steers the photo search's titles, queries and
// filters.
#pragma once

#include <string_view>

namespace vg {

enum class Topic {
  Pokemon,
  FamilyGuy,
  Simpsons,
  Flag,
  FreshwaterFish,
  SaltwaterFish,
  Fish,
  CapitalCity,
  Country,
  Sport,
  Generic,
};

// The topic's word: "pokemon", "family_guy", "simpsons", "flag",
// "freshwater_fish", "saltwater_fish", "fish", "capital_city", "country",
// "sport" or "generic".
std::string_view topicWord(Topic topic);

// True for the three fish topics.
bool isFishTopic(Topic topic);

// The topic of a question, from its lower-cased path and clue, tried in the
// order of the enumeration; Generic when none fits. English topic words
// count anywhere, inside longer words too. `language` is the host's
// Wikipedia language code in lower case ("nl", "zh-yue"); when the part
// before a hyphen is a language with words of its own here (Dutch, German,
// French, Spanish, Italian, Polish, Portuguese, Swedish), its words for
// capital, country, flag, fish, fresh and salt water and sport count too,
// but only as whole words, so that Dutch "vis" is not found in "visit".
Topic contextOf(std::string_view path, std::string_view clue, std::string_view language = "en");

}  // namespace vg
