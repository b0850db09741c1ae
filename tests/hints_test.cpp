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
       titlesFor("Paris", Topic::CapitalCity),
       {"Eiffel Tower", "Arc de Triomphe", "Notre-Dame de Paris", "Paris", "Paris landmark",
        "Paris famous landmark", "Paris (city)", "Paris capital city"}},
      {"queries Paris capital",
       searchQueries("Paris", Topic::CapitalCity),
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
       titlesFor("Bass", Topic::Fish),
       {"Largemouth bass", "European bass", "Sea bass", "Bass fish"}},
      {"titles Carp fish", titlesFor("Carp", Topic::Fish), {"Common carp", "Carp fish"}},
      {"titles Perch fish",
       titlesFor("Perch", Topic::Fish),
       {"European perch", "Rose fish", "Ocean perch", "Perch fish", "Perch"}},
      {"queries Pike freshwater",
       searchQueries("Pike", Topic::FreshwaterFish),
       {"Northern pike", "Pike fish photograph", "Pike fish"}},
      {"titles Sturgeon freshwater",
       titlesFor("Sturgeon", Topic::FreshwaterFish),
       {"Sturgeon", "Sturgeon fish", "Sturgeon freshwater fish"}},
      {"titles Cod saltwater",
       titlesFor("Cod", Topic::SaltwaterFish),
       {"Atlantic cod", "Cod fish", "Cod marine fish"}},
      {"titles Sea bass saltwater",
       titlesFor("Sea bass", Topic::SaltwaterFish),
       {"Sea bass fish", "Sea bass marine fish", "Sea bass"}},
      {"titles Mexico country",
       titlesFor("Mexico", Topic::Country),
       {"Angel of Independence", "Palacio de Bellas Artes", "Mexico City", "Chichen Itza", "Mexico",
        "Mexico landmark", "Mexico famous landmark", "Mexico (country)"}},
      {"titles Bogota capital",
       titlesFor("Bogot\u00E1", Topic::CapitalCity),
       {"Bogot\u00E1 landmark", "Bogot\u00E1 famous landmark", "Bogot\u00E1 (city)",
        "Bogot\u00E1 capital city"}},
      {"titles Japan flag", titlesFor("Japan", Topic::Flag), {"Flag of Japan", "Japan flag"}},
      {"titles Golf sport",
       titlesFor("Golf", Topic::Sport),
       {"Golf (sport)", "Golf sport", "Golf game", "Golf"}},
      {"queries Golf sport",
       searchQueries("Golf", Topic::Sport),
       {"Golf sport", "Golf match", "Golf game", "Golf photograph"}},
      {"titles Pikachu",
       titlesFor("Pikachu", Topic::Pokemon),
       {"Pikachu (Pok\u00E9mon)", "Pikachu Pok\u00E9mon"}},
      {"queries Pikachu",
       searchQueries("Pikachu", Topic::Pokemon),
       {"Pikachu Pok\u00E9mon", "Pikachu (Pok\u00E9mon)"}},
      {"titles Bart",
       titlesFor("Bart", Topic::Simpsons),
       {"Bart (The Simpsons)", "Bart Simpson", "Bart Simpsons"}},
      {"queries Bart",
       searchQueries("Bart", Topic::Simpsons),
       {"Bart The Simpsons", "Bart (The Simpsons)", "Bart Simpson"}},
      {"titles Stewie", titlesFor("Stewie", Topic::FamilyGuy), {"Stewie (Family Guy)", "Stewie Family Guy"}},
      {"queries Stewie",
       searchQueries("Stewie", Topic::FamilyGuy),
       {"Stewie Family Guy", "Stewie (Family Guy)"}},
      {"titles generic", titlesFor("Homer", Topic::Generic), {"Homer", "Homer photograph"}},
      {"queries generic", searchQueries(" Homer ", Topic::Generic), {"Homer photograph", "Homer"}},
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
