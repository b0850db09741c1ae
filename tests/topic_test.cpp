#include "topic.h"

#include <gtest/gtest.h>

#include <string>

namespace vg {
namespace {

TEST(ContextOf, FirstMatchingTopicWins) {
  const struct {
    std::string path, clue, topic;
  } cases[] = {
      {"/q/QQW_x^^_Pikachu.txt", "Which Pok\u00E9mon is this?", "pokemon"},
      {"/q/QQW_x^^_Pikachu.txt", "WHICH POK\u00C9MON", "pokemon"},
      {"/q/Pokemon flags/QQW_a^^_b.txt", "", "pokemon"},
      {"/q/QQW_a^^_Stewie.txt", "Family Guy character", "family_guy"},
      {"/q/QQW_a^^_Bart.txt", "A Simpson", "simpsons"},
      {"/q/REZA Capital Cities/QQW_x^^_y.txt", "Which flag", "flag"},
      {"/q/REZA Capital Cities/QQW_x^^_Paris.txt", "", "capital_city"},
      {"/q/Fresh Questions/QQW_a^^_Pike.txt", "A fish", "freshwater_fish"},
      {"/q/QQW_Salty^^_Fisherman.txt", "", "saltwater_fish"},
      {"/q/QQW_Type of fish^^_Cod.txt", "", "fish"},
      {"/q/QQW_Which country^^_Chile.txt", "", "country"},
      // A topic word counts wherever it stands, inside a longer word too.
      {"/q/QQW_International^^_x.txt", "", "country"},
      {"/q/QQW_Flagstaff^^_x.txt", "", "flag"},
      {"/q/SPORTS/QQW_a^^_Golf.txt", "", "sport"},
      {"/q/QQW_Who^^_Homer.txt", "Painter", "generic"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(topicWord(contextOf(c.path, c.clue)), c.topic) << c.path << " " << c.clue;
}

// Every case here is generic to an English run: only the host's language
// gives it a topic.
TEST(ContextOf, KnowsTheWordsOfTheHostsLanguage) {
  const struct {
    std::string language, path, clue, topic;
  } cases[] = {
      {"nl", "/q/QQW_Welke zoetwatervis is dit^^_Snoek.txt", "", "freshwater_fish"},
      {"nl", "/q/REZA Hoofdsteden/QQW_Hoofdstad van Frankrijk^^_Parijs.txt", "", "capital_city"},
      {"nl", "C:\\Quiz\\Vlaggen\\QQW_x^^_Chili.txt", "", "flag"},
      {"nl", "/q/Zeevissen/QQW_x^^_Kabeljauw.txt", "", "saltwater_fish"},
      {"de", "/q/QQW_x^^_Italien.txt", "Wessen Fahne ist das?", "flag"},
      {"de", "/q/HAUPTST\u00C4DTE/QQW_x^^_Berlin.txt", "", "capital_city"},
      // Written decomposed, as macOS names files: "u" and a combining diaeresis.
      {"de", "/q/Su\u0308\u00DFwasserfische/QQW_x^^_Hecht.txt", "", "freshwater_fish"},
      {"de", "/q/QQW_x^^_Chile.txt", "Welches Land?", "country"},
      {"fr", "/q/QQW_Quel poisson d'eau douce^^_Brochet.txt", "", "freshwater_fish"},
      {"fr", "/q/Pays/QQW_x^^_Chili.txt", "", "country"},
      {"es", "/q/QQW_Qu\u00E9 pez de agua salada^^_At\u00FAn.txt", "", "saltwater_fish"},
      {"es", "/q/QQW_En qu\u00E9 pa\u00EDs^^_x.txt", "", "country"},
      {"it", "/q/QQW_Pesci d'acqua dolce^^_Luccio.txt", "", "freshwater_fish"},
      {"it", "/q/Bandiere/QQW_x^^_Italia.txt", "", "flag"},
      {"pl", "/q/QQW_Stolica Francji^^_Pary\u017C.txt", "", "capital_city"},
      {"pl", "/q/Ryby s\u0142odkowodne/QQW_x^^_Szczupak.txt", "", "freshwater_fish"},
      {"pl", "/q/QQW_JAKIE TO PA\u0143STWO^^_x.txt", "", "country"},
      {"pt", "/q/Capitais da Europa/QQW_x^^_Lisboa.txt", "", "capital_city"},
      {"pt", "/q/QQW_Peixe de \u00E1gua salgada^^_Atum.txt", "", "saltwater_fish"},
      // A regional code is looked up by its language.
      {"pt-br", "/q/Bandeiras/QQW_x^^_Brasil.txt", "", "flag"},
      {"sv", "/q/QQW_Vilket land^^_Chile.txt", "", "country"},
      {"sv", "/q/Huvudst\u00E4der/QQW_x^^_Oslo.txt", "", "capital_city"},
      {"sv", "/q/QQW_Vilken havsfisk^^_Torsk.txt", "", "saltwater_fish"},
      {"sv", "/q/QQW_Vilken idrott^^_x.txt", "", "sport"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(topicWord(contextOf(c.path, c.clue, c.language)), c.topic) << c.language << " " << c.path;
    EXPECT_EQ(topicWord(contextOf(c.path, c.clue, "en")), "generic") << c.path;
  }
}

// A word of the host's language counts only whole: a letter or digit on
// either side, ASCII or not, makes it part of another word.
TEST(ContextOf, FindsTheHostsWordsOnlyWhole) {
  const struct {
    std::string language, path;
  } cases[] = {
      {"nl", "/q/QQW_Who did we visit^^_Rome.txt"},
      {"nl", "/q/QQW_Nederland^^_Amsterdam.txt"},
      {"nl", "/q/QQW_Poland^^_Warsaw.txt"},
      {"de", "/q/Landmarks/QQW_x^^_Eiffel Tower.txt"},
      {"de", "/q/Land2/QQW_x^^_y.txt"},
      {"sv", "/q/QQW_Landmark^^_x.txt"},
      {"sv", "/q/QQW_\u00C5land^^_Mariehamn.txt"},
      {"pl", "/q/QQW_Krajobraz^^_Tatry.txt"},
      // Low Saxon of the Netherlands is not Dutch.
      {"nds-nl", "/q/QQW_Hoofdstad^^_Amsterdam.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(topicWord(contextOf(c.path, "", c.language)), "generic") << c.language << " " << c.path;
}

}  // namespace
}  // namespace vg
