#include "item_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "alternatives.h"
#include "image_support.h"
#include "platform.h"
#include "run.h"
#include "support.h"
#include "url.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

using test::Reply;
using test::TestItem;

const TestItem tower{
    "Q243",
    {{"nl", "Eiffeltoren"}, {"fr", "Tour Eiffel"}, {"pl", "Wie\u017Ca Eiffla"}, {"en", "Eiffel Tower"}},
    {},
    {{"Tour Eiffel.jpg", "normal"}}};
const TestItem cathedral{"Q4176", {{"de", "K\u00F6lner Dom"}, {"en", "Cologne Cathedral"}}};
const TestItem paris{"Q90", {{"nl", "Parijs"}, {"en", "Paris"}}, {"Q5119"}};
const TestItem parisDisambiguation{"Q200", {{"nl", "Parijs"}}, {"Q4167410"}};

std::vector<std::string> targetsOf(const test::TestServer& server) {
  std::vector<std::string> targets;
  for (const test::LoggedRequest& request : server.requests()) targets.push_back(request.Target);
  return targets;
}

// A run of the program over `folder` with scripted answers and the system
// set to `systemLanguage`.
test::ProgramRun runIn(const std::string& systemLanguage, const std::vector<std::string>& arguments,
                       const test::TempFolder& folder, test::LocalServices& local) {
  std::istringstream in(folder.text() + "\nQuiz\nn\n");
  std::ostringstream out;
  test::ProgramRun run;
  RunEnvironment environment{DialogHost{},
                             [&run](std::chrono::milliseconds duration) { run.Pauses.push_back(duration); },
                             local.web, local.addresses};
  environment.SystemLanguage = systemLanguage;
  run.ExitCode = runVinegrid(arguments, in, out, environment);
  run.Transcript = out.str();
  return run;
}

TEST(ItemSearch, AnswersInFourLanguagesGetTheEnglishHostsPhoto) {
  test::LocalServices local;
  test::ItemWorld world(local.server);
  world.searches = {{"Eiffeltoren", {tower}},
                    {"Tour Eiffel", {tower}},
                    {"Wie\u017Ca Eiffla", {tower}},
                    {"K\u00F6lner Dom", {cathedral}},
                    {"Parijs", {parisDisambiguation, paris}}};
  world.article("/api/rest_v1/page/summary/Eiffel%20Tower", "Tower.jpg");
  world.article("/api/rest_v1/page/summary/Cologne%20Cathedral", "Dom.jpg");
  const struct {
    std::string language, question, line;
  } cases[] = {
      {"nl", "QQW_Welk bouwwerk^^_Eiffeltoren.txt",
       "wikipedia: Eiffel Tower  \u2192  QQW_Welk bouwwerk^^_Eiffeltoren.jpg"},
      {"fr", "QQW_Quel monument^^_Tour Eiffel.txt",
       "wikipedia: Eiffel Tower  \u2192  QQW_Quel monument^^_Tour Eiffel.jpg"},
      {"pl", "QQW_Co to jest^^_Wie\u017Ca Eiffla.txt",
       "wikipedia: Eiffel Tower  \u2192  QQW_Co to jest^^_Wie\u017Ca Eiffla.jpg"},
      {"de", "QQW_Welcher Dom ist das^^_K\u00F6lner Dom.txt",
       "wikipedia: Cologne Cathedral  \u2192  QQW_Welcher Dom ist das^^_K\u00F6lner Dom.jpg"},
      // A capital by the Dutch word: Paris's landmarks, its first the tower.
      {"nl", "REZA Hoofdsteden/QQW_Hoofdstad van Frankrijk^^_Parijs.txt",
       "wikipedia: Eiffel Tower  \u2192  QQW_Hoofdstad van Frankrijk^^_Parijs.jpg"},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    // Non-ASCII names go through the program's own UTF-8 paths, as on Windows.
    test::writeFile(folder.path() / toPath("in/" + c.question));
    const std::size_t before = local.server.requests().size();
    const test::ProgramRun run = runIn("en", {"lang=" + c.language, (folder / "in").string()}, folder, local);
    EXPECT_TRUE(run.Transcript.contains(c.line)) << run.Transcript;
    EXPECT_TRUE(run.Transcript.contains("\nAnswers in ")) << run.Transcript;
    // The search, one look at its matches, the English article, its picture.
    const std::vector<test::LoggedRequest> requests = local.server.requests();
    ASSERT_EQ(requests.size() - before, 4u) << c.question;
    EXPECT_TRUE(requests[before].Query.contains("action=wbsearchentities")) << c.question;
    EXPECT_TRUE(requests[before + 1].Query.contains("action=wbgetentities")) << c.question;
    for (std::size_t index = before; index < requests.size(); ++index) {
      EXPECT_EQ(
          requests[index].header("user-agent"),
          "VinegridImages/1.0 (standalone Rallymind helper) https://github.com/vinegrid/vinegrid-converter");
    }
  }
  const std::vector<std::string> targets = targetsOf(local.server);
  EXPECT_EQ(
      targets[0],
      "/w/api.php?action=wbsearchentities&format=json&language=nl&search=Eiffeltoren&type=item&uselang=nl");
  EXPECT_EQ(targets[1],
            "/w/api.php?action=wbgetentities&format=json&ids=Q243&languages=nl%7Cen%7Cmul"
            "&props=claims%7Csitelinks%7Clabels%7Cdescriptions");
  // One look for all the matches of a search.
  EXPECT_TRUE(std::find(targets.begin(), targets.end(),
                        "/w/api.php?action=wbgetentities&format=json&ids=Q200%7CQ90&languages=nl%7Cen%7Cmul"
                        "&props=claims%7Csitelinks%7Clabels%7Cdescriptions") != targets.end());
}

TEST(ItemSearch, TheItemsOwnPictureThenItsArticleInTheAnswersLanguage) {
  test::LocalServices local;
  test::ItemWorld world(local.server);
  const TestItem building{"Q1",
                          {{"nl", "Gebouw X"}, {"en", "Building X"}},
                          {},
                          {{"Map of X.png", "normal"},
                           {"Flag X.png", "normal"},
                           {"Normal.jpg", "normal"},
                           {"Preferred.jpg", "preferred"}},
                          {{"P242", "Map of X.png"}, {"P41", "Flag X.png"}}};
  const TestItem dish{"Q2", {{"nl", "Stamppot"}}, {}, {}, {}, {{"nlwiki", "Stamppot"}}};
  world.searches = {{"Gebouw X", {building}}, {"Stamppot", {dish}}};
  world.article("/nl/api/rest_v1/page/summary/Stamppot", "Stamppot.jpg");
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_Wat^^_Gebouw X.txt");
  test::writeFile(folder / "in/QQW_Welk gerecht^^_Stamppot.txt");
  const test::ProgramRun run = runIn("nl", {(folder / "in").string()}, folder, local);

  EXPECT_TRUE(
      run.Transcript.contains("\nAnswers in Dutch (nl) \u2014 for another language add the word "
                              "lang=CODE, as in lang=en\n"))
      << run.Transcript;
  EXPECT_TRUE(run.Transcript.contains("wikidata: Q1 Gebouw X  \u2192  QQW_Wat^^_Gebouw X.jpg"))
      << run.Transcript;
  EXPECT_TRUE(run.Transcript.contains("wikipedia (nl): Stamppot  \u2192  QQW_Welk gerecht^^_Stamppot.jpg"))
      << run.Transcript;
  const std::vector<std::string> targets = targetsOf(local.server);
  // The preferred picture before the normal one; the map and the flag never.
  EXPECT_TRUE(std::find(targets.begin(), targets.end(),
                        "/w/api.php?action=query&format=json&iiprop=url%7Csize%7Cmime&iiurlwidth=1280"
                        "&prop=imageinfo&titles=File%3APreferred.jpg%7CFile%3ANormal.jpg") != targets.end());
  EXPECT_TRUE(std::find(targets.begin(), targets.end(), "/upload/Preferred.jpg") != targets.end());
  EXPECT_TRUE(std::find(targets.begin(), targets.end(), "/upload/Normal.jpg") == targets.end());
}

TEST(ItemSearch, AnEnglishRunAsksWhatItAlwaysAsked) {
  const auto requestsOf = [](const std::string& systemLanguage, std::vector<std::string> words) {
    test::LocalServices local;
    test::ItemWorld world(local.server);
    world.searches = {{"Eiffeltoren", {tower}}};
    test::TempFolder folder;
    test::writeFile(folder / "in/QQW_Welk bouwwerk^^_Eiffeltoren.txt");
    test::writeFile(folder / "in/Capitals/QQW_Capital of France^^_Paris.txt");
    words.push_back((folder / "in").string());
    const test::ProgramRun run = runIn(systemLanguage, words, folder, local);
    EXPECT_FALSE(run.Transcript.contains("Answers in")) << run.Transcript;
    return targetsOf(local.server);
  };
  const std::vector<std::string> english = requestsOf("en", {});
  EXPECT_EQ(requestsOf("nl", {"lang=en"}), english);
  EXPECT_EQ(std::count_if(english.begin(), english.end(),
                          [](const std::string& target) { return target.contains("action=wb"); }),
            0);
  // Dutch asks Wikidata first.
  test::LocalServices local;
  test::ItemWorld world(local.server);
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_Welk bouwwerk^^_Eiffeltoren.txt");
  runIn("nl", {(folder / "in").string()}, folder, local);
  EXPECT_TRUE(targetsOf(local.server).front().contains("action=wbsearchentities"));
}

TEST(ItemSearch, WikidataThatLagsIsAskedAgain) {
  test::LocalServices local;
  const std::string search = itemSearchURL("", "Eiffeltoren", "nl");
  const std::string look = itemsURL("", {"Q243"}, "nl");
  const Reply lag{200, test::fixture("wikidata/error_maxlag.json")};
  local.server.replies(search, {lag, Reply{200, test::itemSearchAnswer({tower}, "nl")}});
  local.server.reply(look, Reply{200, test::itemsAnswer({tower})});
  std::vector<std::chrono::milliseconds> waits;
  const SleepFunction sleep = [&waits](std::chrono::milliseconds wait) { waits.push_back(wait); };
  const auto found = findItem(local.services(), sleep, "Eiffeltoren", "nl", Topic::Generic);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->EnglishName, "Eiffel Tower");
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{waitAfter429}));

  // A lag that lasts is the network's trouble.
  local.server.reply(look, lag);
  waits.clear();
  const auto lasting = findItem(local.services(), sleep, "Eiffeltoren", "nl", Topic::Generic);
  ASSERT_FALSE(lasting);
  EXPECT_TRUE(isNetworkFailure(lasting.error()));
  EXPECT_EQ(waits.size(), static_cast<std::size_t>(repeatsAfterLag));
  // A broken answer is nothing found.
  local.server.reply(look, Reply{200, "{\"entities\": "});
  const auto broken = findItem(local.services(), sleep, "Eiffeltoren", "nl", Topic::Generic);
  ASSERT_TRUE(broken);
  EXPECT_FALSE(*broken);
}

TEST(ItemSearch, WikidataDownIsTheNetworksTroubleWhileCommonsAnswers) {
  test::LocalServices local;
  local.addresses.Wikidata = test::refusedAddress();
  const std::string photo = local.server.url() + "/files/tower.jpg";
  local.server.reply(test::commonsSearchTarget("Eiffeltoren photograph"),
                     Reply{200, test::commonsAnswer({photo})});
  local.server.reply("/files/tower.jpg", Reply{200, test::noiseJPEG(640, 480), "image/jpeg"});
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_Welk bouwwerk^^_Eiffeltoren.txt");
  test::writeFile(folder / "in/QQW_Welk land^^_Niemandsland.txt");
  const test::ProgramRun run = runIn("en", {"lang=nl", (folder / "in").string()}, folder, local);
  EXPECT_TRUE(
      run.Transcript.contains("commons: Eiffeltoren photograph  \u2192  QQW_Welk bouwwerk^^_Eiffeltoren.jpg"))
      << run.Transcript;
  EXPECT_TRUE(run.Transcript.contains("Network trouble: 1 question(s) were left as they were"))
      << run.Transcript;
  EXPECT_TRUE(fs::exists(folder / "in/QQW_Welk land^^_Niemandsland.txt"));
  EXPECT_FALSE(fs::exists(folder / "REZA_Quiz/QQW_Welk land^^_Niemandsland.jpg"));
}

TEST(ItemSearch, APlanAsksByTheEnglishNameFirstAndEachThingOnce) {
  const WikidataItem item{"Q90", "Parijs", "Paris", "Parijs", {"Paris.jpg", "Seine.jpg"}};
  const SearchPlan plan =
      itemSearchPlan("Parijs", Topic::CapitalCity, item, "nl", "https://nl.wikipedia.org");
  std::vector<std::string> labels;
  for (const SearchStep& step : plan.Steps) labels.push_back(step.Label);
  const std::vector<std::string> expected{
      // The English host's titles and photograph searches.
      "wikipedia: Eiffel Tower", "wikipedia: Arc de Triomphe", "wikipedia: Notre-Dame de Paris",
      "wikipedia: Paris", "wikipedia: Paris landmark", "wikipedia: Paris famous landmark",
      "wikipedia: Paris (city)", "wikipedia: Paris capital city", "commons: Eiffel Tower",
      "commons: Arc de Triomphe", "commons: Notre-Dame de Paris", "commons: Paris",
      "commons: Paris famous landmark", "commons: Paris landmark", "commons: Paris monument",
      "commons: Paris skyline",
      // The item's pictures, the files that depict it, its Dutch article.
      "wikidata: Q90 Parijs", "commons: depicts Q90 Parijs", "wikipedia (nl): Parijs"};
  ASSERT_GT(labels.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + static_cast<long>(expected.size())),
            expected);
  EXPECT_EQ(plan.Steps[16].Request, "File:Paris.jpg|File:Seine.jpg");
  EXPECT_TRUE(plan.Steps[17].OthersOnly);
  EXPECT_EQ(plan.Steps[17].Request, "haswbstatement:P180=Q90");
  EXPECT_EQ(plan.Steps[18].Wiki, "https://nl.wikipedia.org");
  // Then the searches of the English name, and the answer as written last.
  EXPECT_EQ(plan.Steps[19].Kind, Lookup::WikipediaSearch);
  EXPECT_EQ(plan.Steps[19].Request, "Eiffel Tower");
  EXPECT_EQ(plan.Steps[plan.SearchesFrom].Label, "wikipedia: ");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "wikipedia: Parijs landmark"), labels.end());
  EXPECT_EQ(plan.Steps.back().Label, "openverse: Parijs landmark");
  // Other pictures: the item's, those that depict it, then the English
  // name's Commons and Openverse searches.
  std::vector<std::string> others;
  for (const std::size_t index : plan.OthersFrom) others.push_back(plan.Steps[index].Label);
  EXPECT_EQ(others, (std::vector<std::string>{"wikidata: Q90 Parijs", "commons: depicts Q90 Parijs",
                                              "commons: Eiffel Tower", "openverse: Eiffel Tower"}));

  // Written as in English, the answer adds no step of its own twice.
  const SearchPlan same = itemSearchPlan("Paris", Topic::CapitalCity, {"Q90", "Paris", "Paris", "Paris", {}},
                                         "fr", "https://fr.wikipedia.org");
  std::set<std::string> asked;
  for (const SearchStep& step : same.Steps) {
    const std::string key = std::to_string(static_cast<int>(step.Kind)) + step.Request + step.Wiki;
    EXPECT_TRUE(asked.insert(key).second) << step.Label;
  }
  EXPECT_EQ(same.Steps.size(), photoSearchPlan("Paris", Topic::CapitalCity).Steps.size() + 2);
}

TEST(ItemSearch, OtherPicturesComeFirstFromTheItem) {
  test::LocalServices local;
  test::ItemWorld world(local.server);
  world.searches = {{"Eiffeltoren", {tower}}};
  world.article("/api/rest_v1/page/summary/Eiffel%20Tower", "Tower.jpg");
  const std::string depicting = local.server.url() + "/files/depicting.jpg";
  local.server.reply(test::commonsSearchTarget("haswbstatement:P180=Q243"),
                     Reply{200, test::commonsAnswer({depicting})});
  RunContext context = local.context();
  const SearchPlan plan =
      planPhotoSearch(context.Sources, context.Sleep, "Eiffeltoren", Topic::Generic, "nl");
  const auto found = findPhoto(context.Sources, context.Sleep, plan, mostAlternatives);
  ASSERT_TRUE(found && found->Photo);
  EXPECT_EQ(found->Photo->Origin.Source, "wikipedia: Eiffel Tower");
  std::vector<LabelledCandidate> others;
  addOtherPictures(context.Sources, found->MoreOthers, false, found->Photo->Origin.Picked.URL, others);
  ASSERT_GE(others.size(), 2u);
  EXPECT_EQ(others[0].Source, "wikidata: Q243 Eiffeltoren");
  EXPECT_EQ(others[0].Picked.URL, world.pictureURL("Tour Eiffel.jpg"));
  EXPECT_EQ(others[0].Picked.FileTitle, "File:Tour Eiffel.jpg");
  EXPECT_EQ(others[1].Source, "commons: depicts Q243 Eiffeltoren");
  EXPECT_EQ(others[1].Picked.URL, depicting);
}

}  // namespace
}  // namespace vg
