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

// The topic of a question, from substrings of its lower-cased path and
// clue, tried in the order of the enumeration; Generic when none fits.
Topic contextOf(std::string_view path, std::string_view clue);

}  // namespace vg
