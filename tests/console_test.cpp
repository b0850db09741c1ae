/*
 * Feeds askChoice scripted answers and compares both the index it returns and everything it
 * printed, so one table fixes the matching rule and the wording of the retries.
 */
#include "console.h"

#include <gtest/gtest.h>

#include "support.h"

namespace vg {
namespace {

// askChoice returns positions in this list, and the retry message repeats its letters and wording,
// so changing an entry changes the expected texts below.
const std::vector<Choice> modes{{'s', "the song title"}, {'a', "the artist name"}};

TEST(AskChoice, FirstCharacterChoosesAnEmptyLineOrTheEndTakesTheDefault) {
  const struct {
    std::string answers;
    OnUnknown unknown;
    std::size_t chosen;
    std::string shown;  // what follows the prompts
  } cases[] = {
      {"a\n", OnUnknown::AskAgain, 1, "?"},
      {"  Artist please\n", OnUnknown::AskAgain, 1, "?"},
      {"S\n", OnUnknown::AskAgain, 0, "?"},
      {"\na\n", OnUnknown::AskAgain, 0, "?"},
      {"", OnUnknown::AskAgain, 0, "?"},
      {"xyz\n", OnUnknown::TakeDefault, 0, "?"},
      {"xyz\n\u00C4\nA\n", OnUnknown::AskAgain, 1,
       "?Not understood: xyz. Type S for the song title or A for the artist name; an empty line takes the "
       "song title.\n?Not understood: \u00C4. Type S for the song title or A for the artist name; an empty "
       "line takes the song title.\n?"},
      {"xyz\n", OnUnknown::AskAgain, 0,
       "?Not understood: xyz. Type S for the song title or A for the artist name; an empty line takes the "
       "song title.\n?"},
  };
  for (const auto& c : cases) {
    test::ScriptedConsole scripted(c.answers);
    // The default is index 0. In the last row the input ends after "xyz", so the second prompt
    // takes that default.
    EXPECT_EQ(askChoice(scripted.console, "?", modes, 0, c.unknown), c.chosen) << c.answers;
    EXPECT_EQ(scripted.out.str(), c.shown) << c.answers;
  }
}

}  // namespace
}  // namespace vg
