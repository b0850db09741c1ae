// Answers in five languages against the same answers in English: 50
// questions, ten each in Dutch, German, French, Polish and Spanish, run
// through Wikidata and local image services played from a distance, with
// the real pauses; then the same 50 things named in English, in an English
// run. Prints the requests and seconds per question and how many questions
// got the right photo:
//
//   build/vinegrid_language_bench [ROUND_TRIP_MS]   (50 ms by default)
//
// Of each language's ten things, four have an English article with a lead
// image (and a Wikidata image), two a Wikidata image alone, two an article
// in the language alone, and two no picture anywhere (label cards in both
// runs). Every thing's picture has an address of its own, so a question's
// picture tells whether it is the right one.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "image_support.h"
#include "run.h"
#include "support.h"
#include "url.h"
#include "web_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Thing {
  std::string Language, Answer, English;
  enum Kind { EnglishArticle, ItemImage, LocalArticle, Nowhere } Where;
};

const std::vector<Thing> things = {
    {"nl", "Eiffeltoren", "Eiffel Tower", Thing::EnglishArticle},
    {"nl", "Rijksmuseum", "Rijksmuseum", Thing::EnglishArticle},
    {"nl", "Vuurtoren", "Lighthouse", Thing::EnglishArticle},
    {"nl", "Molen", "Windmill", Thing::EnglishArticle},
    {"nl", "Afsluitdijk", "Afsluitdijk", Thing::ItemImage},
    {"nl", "Stamppot", "Stamppot", Thing::ItemImage},
    {"nl", "Oliebol", "Oliebol", Thing::LocalArticle},
    {"nl", "Hagelslag", "Hagelslag", Thing::LocalArticle},
    {"nl", "Klompendans", "Clog dance", Thing::Nowhere},
    {"nl", "Sinterklaasjournaal", "Sinterklaasjournaal", Thing::Nowhere},
    {"de", "K\u00F6lner Dom", "Cologne Cathedral", Thing::EnglishArticle},
    {"de", "Brandenburger Tor", "Brandenburg Gate", Thing::EnglishArticle},
    {"de", "Zugspitze", "Zugspitze", Thing::EnglishArticle},
    {"de", "Elbphilharmonie", "Elbphilharmonie", Thing::EnglishArticle},
    {"de", "Schwebebahn", "Wuppertal Schwebebahn", Thing::ItemImage},
    {"de", "Brezel", "Pretzel", Thing::ItemImage},
    {"de", "Kuckucksuhr", "Cuckoo clock", Thing::LocalArticle},
    {"de", "Schultüte", "Schultüte", Thing::LocalArticle},
    {"de", "Schuhplattler", "Schuhplattler", Thing::Nowhere},
    {"de", "Feierabend", "Feierabend", Thing::Nowhere},
    {"fr", "Tour Eiffel", "Eiffel Tower", Thing::EnglishArticle},
    {"fr", "Mont Saint-Michel", "Mont-Saint-Michel", Thing::EnglishArticle},
    {"fr", "Arc de Triomphe", "Arc de Triomphe", Thing::EnglishArticle},
    {"fr", "Ch\u00E2teau de Chambord", "Ch\u00E2teau de Chambord", Thing::EnglishArticle},
    {"fr", "Pont du Gard", "Pont du Gard", Thing::ItemImage},
    {"fr", "Baguette", "Baguette", Thing::ItemImage},
    {"fr", "Croquembouche", "Croquembouche", Thing::LocalArticle},
    {"fr", "P\u00E9tanque", "P\u00E9tanque", Thing::LocalArticle},
    {"fr", "Bise", "Cheek kissing", Thing::Nowhere},
    {"fr", "Fl\u00E2nerie", "Fl\u00E2neur", Thing::Nowhere},
    {"pl", "Wie\u017Ca Eiffla", "Eiffel Tower", Thing::EnglishArticle},
    {"pl", "Wawel", "Wawel Castle", Thing::EnglishArticle},
    {"pl", "Pa\u0142ac Kultury i Nauki", "Palace of Culture and Science", Thing::EnglishArticle},
    {"pl", "Sukiennice", "Cloth Hall, Krak\u00F3w", Thing::EnglishArticle},
    {"pl", "Pierogi", "Pierogi", Thing::ItemImage},
    {"pl", "Bursztyn", "Amber", Thing::ItemImage},
    {"pl", "Oscypek", "Oscypek", Thing::LocalArticle},
    {"pl", "Pisanka", "Pisanka", Thing::LocalArticle},
    {"pl", "Kulig", "Kulig", Thing::Nowhere},
    {"pl", "\u015Amigus-dyngus", "Dyngus Day", Thing::Nowhere},
    {"es", "Sagrada Familia", "Sagrada Fam\u00EDlia", Thing::EnglishArticle},
    {"es", "Alhambra", "Alhambra", Thing::EnglishArticle},
    {"es", "Torre del Oro", "Torre del Oro", Thing::EnglishArticle},
    {"es", "Acueducto de Segovia", "Aqueduct of Segovia", Thing::EnglishArticle},
    {"es", "Paella", "Paella", Thing::ItemImage},
    {"es", "Casta\u00F1uelas", "Castanets", Thing::ItemImage},
    {"es", "Churros", "Churro", Thing::LocalArticle},
    {"es", "Botafumeiro", "Botafumeiro", Thing::LocalArticle},
    {"es", "Sobremesa", "Sobremesa", Thing::Nowhere},
    {"es", "Tunas", "Tuna (music)", Thing::Nowhere},
};

// The thing's own picture, by its English name: the same thing asked in
// two languages has one.
std::string fileOf(std::size_t index) { return things[index].English + ".jpg"; }

struct Figures {
  std::size_t Requests = 0, Photos = 0, Right = 0, Cards = 0;
  double Seconds = 0;
};

// One run over `questions` (index in `things` → answer) in `language`.
Figures runOver(vg::test::LocalServices& services, const vg::test::ItemWorld& world,
                const std::vector<std::pair<std::size_t, std::string>>& questions,
                const std::string& language) {
  vg::test::TempFolder folder;
  for (const auto& [index, answer] : questions) {
    vg::test::writeFile(folder / ("in/QQW_" + std::to_string(index) + "^^_" + answer + ".txt"));
  }
  const std::size_t before = services.server.requests().size();
  std::vector<std::string> words{(folder / "in").string(), "lang=" + language};
  const auto start = Clock::now();
  const vg::test::ProgramRun run =
      vg::test::runProgram(words, folder.text() + "\nBench\nn\n", services.web, services.addresses,
                           [](std::chrono::milliseconds pause) { vg::sleepFor(pause); });
  Figures figures;
  figures.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.Requests = services.server.requests().size() - before;
  for (const auto& [index, answer] : questions) {
    const std::string file =
        vg::test::readFile(folder / ("REZA_Bench/QQW_" + std::to_string(index) + "^^_" + answer + ".jpg"));
    const std::string comment = vg::test::segment(file, 0xFE);
    if (comment == "label-card") {
      ++figures.Cards;
      continue;
    }
    ++figures.Photos;
    if (comment.ends_with(world.pictureURL(fileOf(index)))) ++figures.Right;
  }
  return figures;
}

void print(const char* name, const Figures& figures, std::size_t questions) {
  const double count = static_cast<double>(questions);
  std::printf("%-10s %9zu %6zu %5zu %5zu %8zu %12.1f %7.1f %10.2f\n", name, questions, figures.Photos,
              figures.Right, figures.Cards, figures.Requests, static_cast<double>(figures.Requests) / count,
              figures.Seconds, figures.Seconds / count);
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::milliseconds roundTrip(argc > 1 ? std::stol(argv[1]) : 50);
  vg::test::LocalServices services(std::chrono::seconds(60));
  services.server.simulateDistance(roundTrip);
  vg::test::ItemWorld world(services.server);
  // Every photo the right one would be: the thing's own file, as its
  // English article, its Wikidata image or its article in the language
  // shows it.
  for (std::size_t index = 0; index < things.size(); ++index) {
    const Thing& thing = things[index];
    std::string id = "Q";
    id += std::to_string(1000 + index);
    vg::test::TestItem item{id, {{thing.Language, thing.Answer}, {"en", thing.English}}};
    switch (thing.Where) {
      case Thing::EnglishArticle:
        world.article("/api/rest_v1/page/summary/" + vg::escapePathSegment(thing.English), fileOf(index));
        item.Images = {{fileOf(index), "normal"}};
        break;
      case Thing::ItemImage: item.Images = {{fileOf(index), "normal"}}; break;
      case Thing::LocalArticle:
        item.Sitelinks = {{thing.Language + "wiki", thing.Answer}};
        world.article(
            "/" + thing.Language + "/api/rest_v1/page/summary/" + vg::escapePathSegment(thing.Answer),
            fileOf(index));
        break;
      case Thing::Nowhere: break;
    }
    world.searches[thing.Answer].push_back(item);
  }

  std::printf("%-10s %9s %6s %5s %5s %8s %12s %7s %10s\n", "run", "questions", "photos", "right", "cards",
              "requests", "per question", "seconds", "s/question");
  Figures languages;
  for (const char* language : {"nl", "de", "fr", "pl", "es"}) {
    std::vector<std::pair<std::size_t, std::string>> questions;
    for (std::size_t index = 0; index < things.size(); ++index) {
      if (things[index].Language == language) questions.push_back({index, things[index].Answer});
    }
    const Figures figures = runOver(services, world, questions, language);
    print(language, figures, questions.size());
    languages.Requests += figures.Requests;
    languages.Photos += figures.Photos;
    languages.Right += figures.Right;
    languages.Cards += figures.Cards;
    languages.Seconds += figures.Seconds;
  }
  print("languages", languages, things.size());
  std::vector<std::pair<std::size_t, std::string>> english;
  for (std::size_t index = 0; index < things.size(); ++index)
    english.push_back({index, things[index].English});
  print("English", runOver(services, world, english, "en"), things.size());
  return 0;
}
