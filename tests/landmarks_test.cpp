/*
 * Checks the tables that give a place or a fish its page titles under a lower-case key. The first
 * test goes from sizes to chosen rows word for word, then to rules for the rows at large, with
 * keyForm bringing a title into the shape of a key so that the two can be compared. The second
 * test covers lookup, which answers an unknown key with an empty list.
 */
#include "landmarks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "hints.h"

namespace vg {
namespace {

// How many keys have lists of each length.
std::map<std::size_t, int> listLengths(const TitleTable& table) {
  std::map<std::size_t, int> lengths;
  for (const auto& [key, titles] : table) ++lengths[titles.size()];
  return lengths;
}

using Titles = std::vector<std::string_view>;

// A title in the form of a key: lower-case letters a to z only, with the
// few accented letters of the tables' titles unaccented ("Bogotá" gives
// "bogota").
std::string keyForm(std::string_view title) {
  std::string letters;
  for (std::size_t at = 0; at < title.size();) {
    const std::string_view rest = title.substr(at);
    // Both letters take two bytes in UTF-8, the first of them 0xC3. The plain letter is added
    // here, and the check for a letter below then passes over the lead byte, so "á" gives a single
    // 'a'.
    if (rest.starts_with("\u00E1")) letters += 'a';
    if (rest.starts_with("\u00ED")) letters += 'i';
    // isalpha and tolower are undefined for a negative value, which a byte of an accented letter
    // has where char is signed. The bound of 0x80 keeps out bytes that a locale might count as
    // letters.
    const unsigned char c = static_cast<unsigned char>(title[at]);
    if (std::isalpha(c) && c < 0x80) letters += static_cast<char>(std::tolower(c));
    // The lead byte gives the length of the character, so the titles must be valid UTF-8. In
    // "Bogotá" the accented letter starts at index 5 with 0xC3; the step of 2 leads to 7, the
    // size, and the loop ends.
    at += c < 0x80 ? 1 : (c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2);
  }
  return letters;
}

TEST(Landmarks, TablesHoldTheRowsTheyShould) {
  // How many keys, and of which list lengths.
  EXPECT_EQ(capitalLandmarks().size(), 74u);
  // The counts add up to the size above: 30 + 39 + 5 = 74. A new row changes both checks, a title
  // added to a row only this one.
  EXPECT_EQ(listLengths(capitalLandmarks()), (std::map<std::size_t, int>{{2, 30}, {3, 39}, {4, 5}}));
  EXPECT_EQ(countryLandmarks().size(), 58u);
  EXPECT_EQ(listLengths(countryLandmarks()), (std::map<std::size_t, int>{{2, 11}, {3, 39}, {4, 8}}));
  EXPECT_EQ(extraCityTitles().size(), 14u);
  EXPECT_EQ(freshwaterFish().size(), 18u);
  EXPECT_EQ(seaFish().size(), 28u);
  for (const auto& [key, titles] : extraCityTitles()) EXPECT_TRUE(capitalLandmarks().contains(key)) << key;

  // Rows given in full.
  const std::map<std::string_view, Titles> capitals{
      {"amsterdam", {"Rijksmuseum", "Canal of Amsterdam", "Amsterdam"}},
      {"bogota", {"Monserrate", "Bogot\u00E1"}},
      {"brasilia", {"Cathedral of Bras\u00EDlia", "National Congress of Brazil", "Bras\u00EDlia"}},
      {"bridgetown", {"Parliament Buildings, Bridgetown", "Bridgetown"}},
      {"buenosaires", {"Obelisco de Buenos Aires", "Casa Rosada", "Buenos Aires"}},
      {"canberra", {"Parliament House, Canberra", "Australian War Memorial", "Canberra"}},
      {"cardiff", {"Cardiff Castle", "Cardiff"}},
      {"edinburgh", {"Edinburgh Castle", "Scott Monument", "Edinburgh"}},
      {"gibraltar", {"Rock of Gibraltar", "Gibraltar harbour"}},
      {"kiev", {"Saint Sophia Cathedral, Kyiv", "Motherland Monument", "Kyiv"}},
      {"kingston", {"Kingston, Jamaica", "Kingston Harbour"}},
      {"kualalumpur", {"Petronas Towers", "Kuala Lumpur"}},
      {"kyiv", {"Saint Sophia Cathedral, Kyiv", "Motherland Monument", "Kyiv"}},
      {"london", {"Big Ben", "Tower Bridge", "London Eye", "London"}},
      {"luxembourg", {"Adolphe Bridge", "Luxembourg City"}},
      {"mexico", {"Angel of Independence", "Palacio de Bellas Artes", "Mexico City"}},
      {"newdelhi", {"India Gate", "Lotus Temple", "New Delhi"}},
      {"paris", {"Eiffel Tower", "Arc de Triomphe", "Notre-Dame de Paris", "Paris"}},
      {"rome", {"Colosseum", "Trevi Fountain", "Pantheon", "Rome"}},
      {"stanley", {"Christ Church Cathedral (Falkland Islands)", "Stanley, Falkland Islands"}},
      {"sydney", {"Sydney Opera House", "Sydney Harbour Bridge", "Sydney"}},
      {"tokyo", {"Tokyo Tower", "Senso-ji", "Tokyo Skytree", "Tokyo"}},
      {"victoria", {"Clock Tower, Victoria", "Victoria, Seychelles"}},
      {"washington",
       {"United States Capitol", "Lincoln Memorial", "Washington Monument", "Washington, D.C."}},
  };
  for (const auto& [key, titles] : capitals) EXPECT_EQ(capitalLandmarks().at(key), titles) << key;
  const std::map<std::string_view, Titles> countries{
      {"argentina", {"Perito Moreno Glacier", "Obelisco de Buenos Aires", "Iguazu Falls", "Argentina"}},
      {"australia", {"Sydney Opera House", "Uluru", "Great Barrier Reef", "Australia"}},
      {"barbados", {"Harrison's Cave", "Bridgetown", "Barbados"}},
      {"canada", {"Niagara Falls", "CN Tower", "Parliament Hill", "Canada"}},
      {"egypt", {"Great Pyramid of Giza", "Great Sphinx of Giza", "Egypt"}},
      {"england", {"Big Ben", "Tower Bridge", "Stonehenge", "England"}},
      {"france", {"Eiffel Tower", "Mont Saint-Michel", "Palace of Versailles", "France"}},
      {"germany", {"Brandenburg Gate", "Neuschwanstein Castle", "Cologne Cathedral", "Germany"}},
      {"japan", {"Mount Fuji", "Senso-ji", "Tokyo Tower", "Japan"}},
      {"mexico", {"Chichen Itza", "Angel of Independence", "Mexico"}},
      {"newzealand", {"Beehive (New Zealand)", "Milford Sound", "New Zealand"}},
      {"scotland", {"Edinburgh Castle", "Eilean Donan", "Scotland"}},
      {"southafrica", {"Table Mountain", "Union Buildings", "South Africa"}},
      {"uae", {"Burj Khalifa", "Sheikh Zayed Grand Mosque", "United Arab Emirates"}},
      {"uk", {"Big Ben", "Tower Bridge", "United Kingdom"}},
      {"unitedstates", {"Statue of Liberty", "United States Capitol", "United States"}},
      {"usa", {"Statue of Liberty", "United States Capitol", "Grand Canyon", "United States"}},
      {"wales", {"Cardiff Castle", "Snowdon", "Wales"}},
  };
  for (const auto& [key, titles] : countries) EXPECT_EQ(countryLandmarks().at(key), titles) << key;

  // Every list of a place ends with the place's own page, whose title
  // holds the key; gibraltar and kingston break the pattern, Kyiv is
  // spelt two ways, and three countries go by abbreviations.
  for (const TitleTable* table : {&capitalLandmarks(), &countryLandmarks()}) {
    for (const auto& [key, titles] : *table) {
      if (key == "gibraltar" || key == "kingston" || key == "kiev" || key == "uae" || key == "uk" ||
          key == "usa") {
        continue;
      }
      // The key need only occur in the title: "Washington, D.C." gives "washingtondc", which holds
      // "washington". back() needs a list that is not empty; the counts above expect two titles or
      // more.
      EXPECT_NE(keyForm(titles.back()).find(key), std::string::npos) << key << ": " << titles.back();
    }
  }

  for (const TitleTable* table :
       {&capitalLandmarks(), &countryLandmarks(), &extraCityTitles(), &freshwaterFish(), &seaFish()}) {
    for (const auto& [key, titles] : *table) {
      EXPECT_FALSE(titles.empty()) << key;
      EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos) << key;
      for (const std::string_view title : titles) {
        EXPECT_FALSE(title.empty()) << key;
        // The search starts at the last character, so it finds a trailing blank and ignores inner
        // ones: in "Big Ben" it looks at index 6 alone. For an empty title the start wraps round
        // to the largest size and nothing is found; the line before reports that case.
        EXPECT_EQ(title.find_first_of(" \t", title.size() - 1), std::string_view::npos) << key;
      }
    }
  }
}

TEST(Landmarks, LookupIsExact) {
  // begin and end come from two calls, which form a range only because both refer to the same
  // stored list. A lookup that returned a fresh copy each time would break this.
  EXPECT_EQ(std::vector<std::string_view>(lookup(capitalLandmarks(), "kiev").begin(),
                                          lookup(capitalLandmarks(), "kiev").end()),
            capitalLandmarks().at("kyiv"));
  EXPECT_NE(extraCityTitles().at("kiev"), extraCityTitles().at("kyiv"));
  // Accents, capitals and spaces are not folded away, so a caller has to bring a name into key
  // form first.
  EXPECT_TRUE(lookup(capitalLandmarks(), "bogot\u00E1").empty());
  EXPECT_TRUE(lookup(capitalLandmarks(), "Paris").empty());
  EXPECT_TRUE(lookup(seaFish(), "sea bass").empty());
  EXPECT_TRUE(lookup(countryLandmarks(), "newyork").empty());
}

}  // namespace
}  // namespace vg
