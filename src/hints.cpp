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

std::vector<std::string> titlesFor(std::string_view answerText, std::string_view topic) {
  const std::string answer(answerText);
  const std::string key = keyOf(answer);
  const bool longName = answer.size() > 4;  // bytes, so "Cod" and "Bass" are left out
  std::vector<std::string> titles;
  if (topic == "flag") {
    titles = {"Flag of " + answer, answer + " flag"};
  } else if (topic == "fish") {
    append(titles, lookup(freshwaterFish(), key));
    append(titles, lookup(seaFish(), key));
    titles.push_back(answer + " fish");
    if (longName) titles.push_back(answer);
  } else if (topic == "freshwater_fish") {
    append(titles, lookup(freshwaterFish(), key));
    titles.push_back(answer + " fish");
    titles.push_back(answer + " freshwater fish");
    if (longName) titles.push_back(answer);
  } else if (topic == "saltwater_fish") {
    append(titles, lookup(seaFish(), key));
    titles.push_back(answer + " fish");
    titles.push_back(answer + " marine fish");
    if (longName) titles.push_back(answer);
  } else if (topic == "sport") {
    titles = {answer + " (sport)", answer + " sport", answer + " game", answer};
  } else if (topic == "pokemon") {
    titles = {answer + " (Pok\u00E9mon)", answer + " Pok\u00E9mon"};
  } else if (topic == "simpsons") {
    titles = {answer + " (The Simpsons)", answer + " Simpson", answer + " Simpsons"};
  } else if (topic == "family_guy") {
    titles = {answer + " (Family Guy)", answer + " Family Guy"};
  } else if (topic == "capital_city") {
    titles = landmarkHints(answer);
    append(titles,
           {answer + " landmark", answer + " famous landmark", answer + " (city)", answer + " capital city"});
  } else if (topic == "country") {
    titles = landmarkHints(answer);
    append(titles, {answer + " landmark", answer + " famous landmark", answer + " (country)"});
  } else {
    titles = {answer, answer + " photograph"};
  }
  return unique(titles);
}

std::vector<std::string> searchQueries(std::string_view answerText, std::string_view topic) {
  const std::string answer = trim(answerText);
  const std::string key = keyOf(answer);
  std::vector<std::string> queries;
  if (topic == "flag") {
    queries = {"Flag of " + answer, answer + " flag"};
  } else if (topic == "fish") {
    append(queries, lookup(freshwaterFish(), key));
    append(queries, lookup(seaFish(), key));
    append(queries, {answer + " fish photograph", answer + " fish"});
  } else if (topic == "freshwater_fish") {
    append(queries, lookup(freshwaterFish(), key));
    append(queries, {answer + " fish photograph", answer + " fish"});
  } else if (topic == "saltwater_fish") {
    append(queries, lookup(seaFish(), key));
    append(queries, {answer + " fish photograph", answer + " fish"});
  } else if (topic == "sport") {
    queries = {answer + " sport", answer + " match", answer + " game", answer + " photograph"};
  } else if (topic == "pokemon") {
    queries = {answer + " Pok\u00E9mon", answer + " (Pok\u00E9mon)"};
  } else if (topic == "simpsons") {
    queries = {answer + " The Simpsons", answer + " (The Simpsons)", answer + " Simpson"};
  } else if (topic == "family_guy") {
    queries = {answer + " Family Guy", answer + " (Family Guy)"};
  } else if (topic == "capital_city" || topic == "country") {
    queries = landmarkHints(answer);
    append(queries,
           {answer + " famous landmark", answer + " landmark", answer + " monument", answer + " skyline"});
  } else {
    queries = {answer + " photograph", answer};
  }
  return unique(queries);
}

}  // namespace vg
