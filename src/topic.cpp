// Guessing a question's topic.
#include "topic.h"

#include <string>

#include "text.h"

namespace vg {

std::string_view topicWord(Topic topic) {
  switch (topic) {
    case Topic::Pokemon: return "pokemon";
    case Topic::FamilyGuy: return "family_guy";
    case Topic::Simpsons: return "simpsons";
    case Topic::Flag: return "flag";
    case Topic::FreshwaterFish: return "freshwater_fish";
    case Topic::SaltwaterFish: return "saltwater_fish";
    case Topic::Fish: return "fish";
    case Topic::CapitalCity: return "capital_city";
    case Topic::Country: return "country";
    case Topic::Sport: return "sport";
    case Topic::Generic: return "generic";
  }
  return "generic";
}

bool isFishTopic(Topic topic) {
  return topic == Topic::Fish || topic == Topic::FreshwaterFish || topic == Topic::SaltwaterFish;
}

Topic contextOf(std::string_view path, std::string_view clue) {
  std::string joined(path);
  joined += ' ';
  joined += clue;
  const std::string text = lower(joined);
  const auto has = [&text](std::string_view part) { return text.find(part) != std::string::npos; };

  if (has("pokemon") || has("pok\u00e9mon")) return Topic::Pokemon;
  if (has("family guy")) return Topic::FamilyGuy;
  if (has("simpsons") || has("simpson")) return Topic::Simpsons;
  if (has("flag")) return Topic::Flag;
  if (has("fresh") && has("fish")) return Topic::FreshwaterFish;
  if (has("salt") && has("fish")) return Topic::SaltwaterFish;
  if (has("fish") || has("type of fish")) return Topic::Fish;
  if (has("capital") || has("cities") || has("city")) return Topic::CapitalCity;
  if (has("country") || has("countries") || has("nation")) return Topic::Country;
  if (has("sport")) return Topic::Sport;
  return Topic::Generic;
}

}  // namespace vg
