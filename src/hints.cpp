// Search plans.
#include "hints.h"

#include <set>

#include "text.h"

namespace vg {

namespace {

std::string keyOf(std::string_view answer) { return lower(trim(answer)); }

void append(std::vector<std::string>& list, std::span<const std::string_view> titles) {
  list.insert(list.end(), titles.begin(), titles.end());
}

void append(std::vector<std::string>& list, const std::vector<std::string>& titles) {
  list.insert(list.end(), titles.begin(), titles.end());
}

}  // namespace

std::vector<std::string> unique(const std::vector<std::string>& texts) {
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const std::string& text : texts) {
    std::string trimmed = trim(text);
    if (trimmed.empty() || !seen.insert(lower(trimmed)).second) continue;
    result.push_back(std::move(trimmed));
  }
  return result;
}

std::vector<std::string> landmarkHints(std::string_view answer) {
  const std::string key = keyOf(answer);
  std::string spaceless;
  for (const char c : key) {
    if (c != ' ') spaceless += c;
  }
  std::vector<std::string> titles;
  for (const TitleTable* table : {&capitalLandmarks(), &countryLandmarks(), &extraCityTitles()}) {
    append(titles, lookup(*table, key));
    append(titles, lookup(*table, spaceless));
  }
  return unique(titles);
}

std::vector<std::string> titlesFor(std::string_view answerText, Topic topic) {
  const std::string answer(answerText);
  const std::string key = keyOf(answer);
  const bool longName = answer.size() > 4;  // bytes, so "Cod" and "Bass" are left out
  std::vector<std::string> titles;
  switch (topic) {
    case Topic::Flag: titles = {"Flag of " + answer, answer + " flag"}; break;
    case Topic::Fish:
      append(titles, lookup(freshwaterFish(), key));
      append(titles, lookup(seaFish(), key));
      titles.push_back(answer + " fish");
      if (longName) titles.push_back(answer);
      break;
    case Topic::FreshwaterFish:
      append(titles, lookup(freshwaterFish(), key));
      titles.push_back(answer + " fish");
      titles.push_back(answer + " freshwater fish");
      if (longName) titles.push_back(answer);
      break;
    case Topic::SaltwaterFish:
      append(titles, lookup(seaFish(), key));
      titles.push_back(answer + " fish");
      titles.push_back(answer + " marine fish");
      if (longName) titles.push_back(answer);
      break;
    case Topic::Sport: titles = {answer + " (sport)", answer + " sport", answer + " game", answer}; break;
    case Topic::Pokemon: titles = {answer + " (Pok\u00E9mon)", answer + " Pok\u00E9mon"}; break;
    case Topic::Simpsons:
      titles = {answer + " (The Simpsons)", answer + " Simpson", answer + " Simpsons"};
      break;
    case Topic::FamilyGuy: titles = {answer + " (Family Guy)", answer + " Family Guy"}; break;
    case Topic::CapitalCity:
      titles = landmarkHints(answer);
      append(titles, {answer + " landmark", answer + " famous landmark", answer + " (city)",
                      answer + " capital city"});
      break;
    case Topic::Country:
      titles = landmarkHints(answer);
      append(titles, {answer + " landmark", answer + " famous landmark", answer + " (country)"});
      break;
    case Topic::Generic: titles = {answer, answer + " photograph"}; break;
  }
  return unique(titles);
}

std::vector<std::string> searchQueries(std::string_view answerText, Topic topic) {
  const std::string answer = trim(answerText);
  const std::string key = keyOf(answer);
  std::vector<std::string> queries;
  switch (topic) {
    case Topic::Flag: queries = {"Flag of " + answer, answer + " flag"}; break;
    case Topic::Fish:
      append(queries, lookup(freshwaterFish(), key));
      append(queries, lookup(seaFish(), key));
      append(queries, {answer + " fish photograph", answer + " fish"});
      break;
    case Topic::FreshwaterFish:
      append(queries, lookup(freshwaterFish(), key));
      append(queries, {answer + " fish photograph", answer + " fish"});
      break;
    case Topic::SaltwaterFish:
      append(queries, lookup(seaFish(), key));
      append(queries, {answer + " fish photograph", answer + " fish"});
      break;
    case Topic::Sport:
      queries = {answer + " sport", answer + " match", answer + " game", answer + " photograph"};
      break;
    case Topic::Pokemon: queries = {answer + " Pok\u00E9mon", answer + " (Pok\u00E9mon)"}; break;
    case Topic::Simpsons:
      queries = {answer + " The Simpsons", answer + " (The Simpsons)", answer + " Simpson"};
      break;
    case Topic::FamilyGuy: queries = {answer + " Family Guy", answer + " (Family Guy)"}; break;
    case Topic::CapitalCity:
    case Topic::Country:
      queries = landmarkHints(answer);
      append(queries,
             {answer + " famous landmark", answer + " landmark", answer + " monument", answer + " skyline"});
      break;
    case Topic::Generic: queries = {answer + " photograph", answer}; break;
  }
  return unique(queries);
}

}  // namespace vg
