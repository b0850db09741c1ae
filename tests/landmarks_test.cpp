#include "landmarks.h"

#include <gtest/gtest.h>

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

std::string keysOf(const TitleTable& table) {
  std::string keys;
  for (const auto& [key, titles] : table) keys += std::string(key) + " ";
  return keys;
}

TEST(Landmarks, TablesHoldTheirKeysAndListLengths) {
  EXPECT_EQ(keysOf(capitalLandmarks()),
            "algiers amsterdam ankara athens baghdad bangkok beijing beirut belgrade berlin bern "
            "bogota brasilia bratislava bridgetown brussels bucharest budapest buenosaires cairo "
            "canberra cardiff copenhagen dublin edinburgh gibraltar hanoi havana helsinki islamabad "
            "jakarta jerusalem kathmandu kiev kingston kualalumpur kyiv lima lisbon london "
            "luxembourg madrid mexico minsk mogadishu moscow nairobi newdelhi oslo ottawa paris "
            "prague pretoria riga riyadh rome sarajevo seoul singapore sofia stanley stockholm "
            "sydney taipei tbilisi tehran tokyo victoria vienna vilnius warsaw washington "
            "wellington zagreb ");
  EXPECT_EQ(listLengths(capitalLandmarks()), (std::map<std::size_t, int>{{2, 30}, {3, 39}, {4, 5}}));
  EXPECT_EQ(keysOf(countryLandmarks()),
            "afghanistan albania argentina australia austria barbados belgium bulgaria cambodia "
            "cameroon canada china colombia croatia denmark ecuador egypt england eritrea finland "
            "france germany greece guatemala honduras hungary iceland india ireland italy japan "
            "kazakhstan kenya kuwait lithuania malawi mauritius mexico morocco netherlands "
            "newzealand norway peru poland portugal russia scotland southafrica spain sweden "
            "switzerland thailand turkey uae uk unitedstates usa wales ");
  EXPECT_EQ(listLengths(countryLandmarks()), (std::map<std::size_t, int>{{2, 11}, {3, 39}, {4, 8}}));
  EXPECT_EQ(keysOf(extraCityTitles()),
            "bern bridgetown canberra gibraltar kiev kingston kyiv luxembourg ottawa pretoria "
            "singapore stanley victoria washington ");
  EXPECT_EQ(freshwaterFish().size(), 18u);
  EXPECT_EQ(seaFish().size(), 28u);
  for (const TitleTable* table : {&capitalLandmarks(), &countryLandmarks(), &extraCityTitles(),
                                  &freshwaterFish(), &seaFish()}) {
    for (const auto& [key, titles] : *table) {
      EXPECT_FALSE(titles.empty()) << key;
      EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos) << key;
      for (const std::string_view title : titles) {
        EXPECT_FALSE(title.empty()) << key;
        EXPECT_EQ(title.find_first_of(" \t", title.size() - 1), std::string_view::npos) << key;
      }
    }
  }
}

TEST(Landmarks, LookupIsExact) {
  EXPECT_EQ(std::vector<std::string_view>(lookup(capitalLandmarks(), "kiev").begin(),
                                          lookup(capitalLandmarks(), "kiev").end()),
            capitalLandmarks().at("kyiv"));
  EXPECT_NE(extraCityTitles().at("kiev"), extraCityTitles().at("kyiv"));
  EXPECT_TRUE(lookup(capitalLandmarks(), "bogot\u00E1").empty());
  EXPECT_TRUE(lookup(capitalLandmarks(), "Paris").empty());
  EXPECT_TRUE(lookup(seaFish(), "sea bass").empty());
  EXPECT_TRUE(lookup(countryLandmarks(), "newyork").empty());
}

}  // namespace
}  // namespace vg
