#include "wikidata.h"

#include <gtest/gtest.h>

#include "web_support.h"

namespace vg {
namespace {

using test::TestItem;

nlohmann::json recorded(const std::string& name) {
  return nlohmann::json::parse(test::fixture("wikidata/" + name));
}

TEST(Wikidata, ReadsTheRecordedSearchesMatches) {
  const std::vector<ItemMatch> abc = itemMatchesOf(recorded("wbsearchentities_en_abc.json"));
  ASSERT_EQ(abc.size(), 7u);
  EXPECT_EQ(abc[0].Id, "Q169889");
  // Its label, the text it matched by, its alias.
  EXPECT_EQ(abc[0].Names, (std::vector<std::string>{"American Broadcasting Company", "ABC", "ABC"}));
  EXPECT_EQ(itemMatchesOf(recorded("wbsearchentities_en_attila_the_hun.json")).size(), 5u);
  EXPECT_TRUE(itemMatchesOf(recorded("wbsearchentities_no_results.json")).empty());
  EXPECT_TRUE(itemMatchesOf(recorded("error_no-such-entity_Q0.json")).empty());
  // An id that is not an item's is never asked about.
  EXPECT_TRUE(itemMatchesOf(nlohmann::json::parse(R"({"search": [{"id": "Q1|Q2", "label": "x"},
      {"id": "P31", "label": "x"}, {"id": "Q", "label": "x"}]})"))
                  .empty());
}

TEST(Wikidata, TakesFromARecordedItemItsNamesArticleAndPictures) {
  // Karlsruhe, asked for as Q32063953, a redirect: its P18 holds a normal
  // photo before a preferred one; it has a flag, arms and a locator map.
  const nlohmann::json karlsruhe =
      recorded("wbgetentities_Q32063953_redirect_to_Q1040_Karlsruhe_trimmed.json");
  const std::vector<ItemMatch> asked{{"Q32063953", {"Karlsruhe"}}};
  const std::optional<WikidataItem> city =
      chooseItem(asked, karlsruhe, "karlsruhe", "nl", Topic::CapitalCity);
  ASSERT_TRUE(city);
  EXPECT_EQ(city->Id, "Q32063953");
  EXPECT_EQ(city->Label, "Karlsruhe");
  EXPECT_EQ(city->EnglishName, "Karlsruhe");
  EXPECT_EQ(city->ArticleTitle, "Karlsruhe (stad)");
  EXPECT_EQ(city->Pictures, (std::vector<std::string>{"Karlsruhe-Schloss-meph666-2005-Apr-22.jpg",
                                                      "Karlsruhe town centre air.jpg"}));
  // A flag question takes the flag first.
  const std::optional<WikidataItem> flag = chooseItem(asked, karlsruhe, "Karlsruhe", "de", Topic::Flag);
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->Pictures.front(), "Flagge Karlsruhe.svg");
  EXPECT_EQ(flag->Pictures.size(), 3u);

  // Douglas Adams (an answer of 2015, items named by number alone) beside
  // Q6, which Wikidata does not have.
  const nlohmann::json adams = recorded("wbgetentities_Q6_Q42_P31_missing_item_property_trimmed.json");
  const std::optional<WikidataItem> writer = chooseItem(
      {{"Q6", {"Douglas Adams"}}, {"Q42", {"Douglas Adams"}}}, adams, "Douglas Adams", "pl", Topic::Generic);
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->Id, "Q42");
  EXPECT_EQ(writer->Pictures, (std::vector<std::string>{"Douglas adams portrait cropped.jpg"}));

  // An item without labels: no English name, its label the answer.
  const std::optional<WikidataItem> bare =
      chooseItem({{"Q3235026", {"x"}}}, recorded("wbgetentities_Q3235026_empty_labels_frwiki_only.json"), "x",
                 "fr", Topic::Generic);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->EnglishName, "");
  EXPECT_EQ(bare->Label, "x");
  EXPECT_FALSE(bare->ArticleTitle.empty());
}

TEST(Wikidata, ChoosesTheItemMeant) {
  const TestItem disambiguation{"Q11", {{"nl", "Mercurius"}}, {"Q4167410"}};
  const TestItem planet{"Q12", {{"nl", "Mercurius (planeet)"}}, {"Q634"}};
  const TestItem god{"Q13", {{"nl", "Mercurius"}}, {"Q11688446"}};
  const TestItem surname{"Q14", {{"nl", "Snoek"}}, {"Q101352"}};
  const TestItem fish{"Q15", {{"nl", "Snoek"}}, {"Q16521"}};
  const TestItem town{"Q16", {{"nl", "Kln"}}, {}};
  const TestItem cathedral{"Q17", {{"de", "Kölner Dom"}}, {}};
  const struct {
    std::vector<TestItem> matches;
    std::string answer;
    Topic topic;
    std::string chosen;  // empty: none
  } cases[] = {
      // A disambiguation page never counts, even named as the answer.
      {{disambiguation, planet}, "Mercurius", Topic::Generic, "Q12"},
      // A match named as the answer before one whose name begins with it.
      {{planet, god}, "Mercurius", Topic::Generic, "Q13"},
      {{disambiguation}, "Mercurius", Topic::Generic, ""},
      // A family name never counts; the kind that fits the topic wins its group.
      {{surname, fish}, "Snoek", Topic::Generic, "Q15"},
      {{god, {"Q18", {{"nl", "Mercurius"}}, {"Q16521"}}}, "mercurius", Topic::FreshwaterFish, "Q18"},
      {{god, {"Q18", {{"nl", "Mercurius"}}, {"Q16521"}}}, "mercurius", Topic::Country, "Q13"},
      // Case and accents aside, but no more.
      {{cathedral}, "KOLNER DOM", Topic::Generic, "Q17"},
      {{town, cathedral}, "Kölner", Topic::Generic, "Q17"},
      {{cathedral}, "Dom", Topic::Generic, ""},
  };
  for (const auto& c : cases) {
    std::vector<ItemMatch> matches;
    for (const TestItem& item : c.matches) matches.push_back({item.Id, {item.Labels.begin()->second}});
    const nlohmann::json entities = nlohmann::json::parse(test::itemsAnswer(c.matches));
    const std::optional<WikidataItem> chosen = chooseItem(matches, entities, c.answer, "nl", c.topic);
    EXPECT_EQ(chosen ? chosen->Id : "", c.chosen) << c.answer << " " << topicWord(c.topic);
  }
}

TEST(Wikidata, PicturesByRankAndNeverAMapFlagOrArms) {
  const TestItem tower{"Q243",
                       {{"mul", "Eiffel Tower"}},
                       {},
                       {{"Map.png", "normal"},
                        {"Old photo.jpg", "deprecated"},
                        {"Tower at night.jpg", "normal"},
                        {"Flag_of_France.svg", "normal"},
                        {"Tower.jpg", "preferred"},
                        {"Arms.png", "normal"},
                        {"A|B.jpg", "preferred"}},
                       {{"P242", "Map.png"}, {"P41", "Flag of France.svg"}, {"P94", "Arms.png"}}};
  const std::optional<WikidataItem> item =
      chooseItem({{"Q243", {"Eiffeltoren"}}}, nlohmann::json::parse(test::itemsAnswer({tower})),
                 "Eiffeltoren", "nl", Topic::Generic);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Pictures, (std::vector<std::string>{"Tower.jpg", "Tower at night.jpg"}));
  // Its label for all languages is its English name when it has no other.
  EXPECT_EQ(item->EnglishName, "Eiffel Tower");
  EXPECT_EQ(item->Label, "Eiffeltoren");
}

TEST(Wikidata, AnswersNotWorthAsking) {
  for (const char* answer : {"42", "?!", "A", "A.", "7 ", "..."})
    EXPECT_FALSE(worthAskingWikidata(answer)) << answer;
  for (const char* answer : {"Ab", "Kölner Dom", "東京", "U2"})
    EXPECT_TRUE(worthAskingWikidata(answer)) << answer;
}

}  // namespace
}  // namespace vg
