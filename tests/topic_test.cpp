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

}  // namespace
}  // namespace vg
