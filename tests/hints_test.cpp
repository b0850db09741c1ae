#include "hints.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

using List = std::vector<std::string>;

TEST(SearchPlans, WorkedExamples) {
  const struct {
    const char* what;
    List actual, expected;
  } cases[] = {
      {"titles Paris capital",
       titlesFor("Paris", "capital_city"),
       {"Eiffel Tower", "Arc de Triomphe", "Notre-Dame de Paris", "Paris", "Paris landmark",
        "Paris famous landmark", "Paris (city)", "Paris capital city"}},
      {"queries Paris capital",
       searchQueries("Paris", "capital_city"),
       {"Eiffel Tower", "Arc de Triomphe", "Notre-Dame de Paris", "Paris", "Paris famous landmark",
        "Paris landmark", "Paris monument", "Paris skyline"}},
      {"hints Kyiv",
       landmarkHints("Kyiv"),
       {"Saint Sophia Cathedral, Kyiv", "Motherland Monument", "Kyiv", "Kiev"}},
      {"hints Mexico",
       landmarkHints("Mexico"),
       {"Angel of Independence", "Palacio de Bellas Artes", "Mexico City", "Chichen Itza", "Mexico"}},
      {"hints Buenos Aires",
       landmarkHints(" Buenos Aires "),
       {"Obelisco de Buenos Aires", "Casa Rosada", "Buenos Aires"}},
      {"hints Luxembourg", landmarkHints("Luxembourg"), {"Adolphe Bridge", "Luxembourg City"}},
      {"titles Bass fish",
       titlesFor("Bass", "fish"),
       {"Largemouth bass", "European bass", "Sea bass", "Bass fish"}},
      {"titles Carp fish", titlesFor("Carp", "fish"), {"Common carp", "Carp fish"}},
      {"titles Perch fish",
       titlesFor("Perch", "fish"),
       {"European perch", "Rose fish", "Ocean perch", "Perch fish", "Perch"}},
      {"queries Pike freshwater",
       searchQueries("Pike", "freshwater_fish"),
       {"Northern pike", "Pike fish photograph", "Pike fish"}},
      {"titles Sturgeon freshwater",
       titlesFor("Sturgeon", "freshwater_fish"),
       {"Sturgeon", "Sturgeon fish", "Sturgeon freshwater fish"}},
      {"titles Cod saltwater",
       titlesFor("Cod", "saltwater_fish"),
       {"Atlantic cod", "Cod fish", "Cod marine fish"}},
      {"titles Sea bass saltwater",
       titlesFor("Sea bass", "saltwater_fish"),
       {"Sea bass fish", "Sea bass marine fish", "Sea bass"}},
      {"titles Mexico country",
       titlesFor("Mexico", "country"),
       {"Angel of Independence", "Palacio de Bellas Artes", "Mexico City", "Chichen Itza", "Mexico",
        "Mexico landmark", "Mexico famous landmark", "Mexico (country)"}},
      {"titles Bogota capital",
       titlesFor("Bogot\u00E1", "capital_city"),
       {"Bogot\u00E1 landmark", "Bogot\u00E1 famous landmark", "Bogot\u00E1 (city)",
        "Bogot\u00E1 capital city"}},
      {"titles Japan flag", titlesFor("Japan", "flag"), {"Flag of Japan", "Japan flag"}},
      {"titles Golf sport", titlesFor("Golf", "sport"), {"Golf (sport)", "Golf sport", "Golf game", "Golf"}},
      {"queries Golf sport",
       searchQueries("Golf", "sport"),
       {"Golf sport", "Golf match", "Golf game", "Golf photograph"}},
      {"titles Pikachu", titlesFor("Pikachu", "pokemon"), {"Pikachu (Pok\u00E9mon)", "Pikachu Pok\u00E9mon"}},
      {"queries Pikachu",
       searchQueries("Pikachu", "pokemon"),
       {"Pikachu Pok\u00E9mon", "Pikachu (Pok\u00E9mon)"}},
      {"titles Bart",
       titlesFor("Bart", "simpsons"),
       {"Bart (The Simpsons)", "Bart Simpson", "Bart Simpsons"}},
      {"queries Bart",
       searchQueries("Bart", "simpsons"),
       {"Bart The Simpsons", "Bart (The Simpsons)", "Bart Simpson"}},
      {"titles Stewie", titlesFor("Stewie", "family_guy"), {"Stewie (Family Guy)", "Stewie Family Guy"}},
      {"queries Stewie", searchQueries("Stewie", "family_guy"), {"Stewie Family Guy", "Stewie (Family Guy)"}},
      {"titles generic", titlesFor("Homer", "generic"), {"Homer", "Homer photograph"}},
      {"queries generic", searchQueries(" Homer ", "generic"), {"Homer photograph", "Homer"}},
      {"titles unknown topic", titlesFor("Homer", "Capital_City"), {"Homer", "Homer photograph"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Unique, FirstFormWinsAndBlanksGo) {
  EXPECT_EQ(unique({" Paris", "paris", "", "PARIS landmark", " \t", "Paris  Landmark", "paris landmark "}),
            (List{"Paris", "PARIS landmark", "Paris  Landmark"}));
  EXPECT_EQ(unique({}), List{});
  EXPECT_EQ(unique({"\u00C9COLE", "\u00E9cole"}), List{"\u00C9COLE"});
}

}  // namespace
}  // namespace vg
