/*
 * Runs findPhoto against a local server that plays the image services, and checks which photo
 * wins, which requests were sent in which order, and how long the search paused between them. A
 * test first registers its replies, then takes a context from LocalServices, searches, and reads
 * the server's request list and the recorded pauses. Both records keep growing over the searches
 * of one test, so a test that searches twice has to count from a known point or allow for the sum.
 * The small helpers at the top build reply bodies in the JSON shapes that the search reads.
 */
#include "photo.h"

#include <gtest/gtest.h>

#include <random>

#include "image_support.h"
#include "web_support.h"

namespace vg {
namespace {

using std::chrono::milliseconds;
using test::Reply;

// A 400 × 300 JPEG of noise: well over 4000 bytes and large enough to use.
std::string photo() {
  // Encoded once, on first use; callers get a copy of their own.
  static const std::string bytes = test::noiseJPEG(400, 300);
  return bytes;
}

// The status and type stay those of a good JPEG whatever the bytes are, so a broken picture can be
// told only by its body.
Reply picture(std::string bytes = photo()) { return Reply{200, std::move(bytes), "image/jpeg"}; }

// The URL goes into the JSON as it is, so it must hold no quotes or backslashes.
std::string summaryWithImage(const std::string& url) {
  return R"({"type": "standard", "originalimage": {"source": ")" + url + R"("}})";
}

// The pages are keyed "0", "1" and so on, and the JSON object sorts its keys as text. The files
// therefore keep the order of `urls` up to ten of them; with more, "10" would come before "2". The
// inner braces make imageinfo an array holding one object.
std::string commonsWith(const std::vector<std::string>& urls) {
  nlohmann::json pages = nlohmann::json::object();
  for (std::size_t i = 0; i < urls.size(); ++i) {
    pages[std::to_string(i)] = {{"title", "File:P.jpg"},
                                {"imageinfo", {{{"mime", "image/jpeg"}, {"url", urls[i]}}}}};
  }
  return nlohmann::json{{"query", {{"pages", pages}}}}.dump();
}

std::string searchHit(const std::string& title) {
  return R"({"query": {"search": [{"title": ")" + title + R"("}]}})";
}

// Requests in order of arrival, with their query strings and percent escapes, so a comparison with
// this list checks the order as well as the addresses.
std::vector<std::string> targets(const test::TestServer& server) {
  std::vector<std::string> all;
  for (const auto& request : server.requests()) all.push_back(request.Target);
  return all;
}

std::vector<milliseconds> times(std::size_t count, int each) {
  return std::vector<milliseconds>(count, milliseconds(each));
}

// findPhoto where every service answers: its photo or nothing.
std::optional<FoundPhoto> search(RunContext& context, const std::string& answer, Topic topic) {
  auto found = findPhoto(context.Sources, context.Sleep, photoSearchPlan(answer, topic));
  // ADD_FAILURE lets the function run on, and the fatal ASSERT macros cannot be used in a function
  // that returns a value; hence the explicit return.
  if (!found) {
    ADD_FAILURE() << "network failure: " << found.error().text();
    return std::nullopt;
  }
  return std::move(found->Photo);
}

// The name is asked for in small letters but keeps its capital in the source label. Two requests
// are all: the entry and the artwork it points to.
TEST(FindPhoto, PokemonArtworkEndsTheSearchAtOnce) {
  test::LocalServices local;
  const std::string art = local.server.url() + "/art/25.png";
  local.server.reply(
      "/api/v2/pokemon/pikachu",
      Reply{200, R"({"sprites": {"other": {"official-artwork": {"front_default": ")" + art + "\"}}}}"});
  local.server.reply("/art/25.png", picture());
  RunContext context = local.context();
  const auto found = search(context, "Pikachu", Topic::Pokemon);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Origin.Source, "pokeapi: Pikachu");
  EXPECT_EQ(found->Photo.Width, 400);
  EXPECT_EQ(targets(local.server), (std::vector<std::string>{"/api/v2/pokemon/pikachu", "/art/25.png"}));
  // The very first step succeeds, and a pause follows only steps that found nothing.
  EXPECT_TRUE(local.pauses.empty());
}

// No summary is registered, so all eight planned titles fail before Commons is asked. The first
// Commons query, for the first planned title plus "photograph", then brings the photo.
TEST(FindPhoto, CapitalFoundOnCommonsAfterItsPlannedTitles) {
  test::LocalServices local;
  // The file's URL carries a query here, while the download expected below does not: the search
  // drops it before asking for the file.
  local.server.reply("/w/api.php",
                     Reply{200, commonsWith({local.server.url() + "/files/tower.jpg?width=1280"})});
  local.server.reply("/files/tower.jpg", picture());
  RunContext context = local.context();
  const auto found = search(context, "Paris", Topic::CapitalCity);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Origin.Source, "commons: Eiffel Tower");
  const std::string summary = "/api/rest_v1/page/summary/";
  EXPECT_EQ(
      targets(local.server),
      (std::vector<std::string>{
          summary + "Eiffel%20Tower", summary + "Arc%20de%20Triomphe", summary + "Notre-Dame%20de%20Paris",
          summary + "Paris", summary + "Paris%20landmark", summary + "Paris%20famous%20landmark",
          summary + "Paris%20%28city%29", summary + "Paris%20capital%20city",
          "/w/api.php?action=query&format=json&generator=search&gsrlimit=8&gsrnamespace=6"
          "&gsrsearch=Eiffel+Tower+photograph&iiprop=url%7Csize%7Cmime&iiurlwidth=1280&prop=imageinfo",
          "/files/tower.jpg"}));
  // One pause of 80 ms for each of the eight failed titles, and none after the Commons query that
  // succeeded.
  EXPECT_EQ(local.pauses, times(8, 80));
}

// Both summaries offer the same picture, so only the topic can make the difference between the two
// searches.
TEST(FindPhoto, OnlyFlagQuestionsTakeFlagPictures) {
  test::LocalServices local;
  const std::string flag = local.server.url() + "/files/Flag_of_Japan.jpg";
  local.server.reply("/api/rest_v1/page/summary/Flag%20of%20Japan", Reply{200, summaryWithImage(flag)});
  local.server.reply("/api/rest_v1/page/summary/Japan", Reply{200, summaryWithImage(flag)});
  local.server.reply("/files/Flag_of_Japan.jpg", picture());

  RunContext context = local.context();
  const auto flagQuestion = search(context, "Japan", Topic::Flag);
  ASSERT_TRUE(flagQuestion);
  EXPECT_EQ(flagQuestion->Origin.Source, "wikipedia: Flag of Japan");

  // The next question, of another topic, passes the same flag over.
  const std::size_t before = local.server.requests().size();
  const auto generic = search(context, "Japan", Topic::Generic);
  EXPECT_FALSE(generic);
  // Starts at the count taken before the second search, since the first one did download the flag.
  for (std::size_t i = before; i < local.server.requests().size(); ++i) {
    EXPECT_NE(local.server.requests()[i].Path, "/files/Flag_of_Japan.jpg");
  }
}

// The guard goes by the words of a hit's title. "Esox lucius" does not contain the answer and its
// summary is never asked for, while "Pike (fish)" and "Pike Place Market" both contain it and are
// looked up. No summary is registered, so the search ends without a photo and its whole path can
// be read from the requests.
TEST(FindPhoto, FishGuardSkipsSearchHitsNamingSomethingElse) {
  test::LocalServices local;
  // Wikipedia search answers in turn; the Commons step then sees the last
  // answer again, which holds no files.
  local.server.replies("/w/api.php",
                       {Reply{200, searchHit("Esox lucius")}, Reply{200, searchHit("Pike (fish)")},
                        Reply{200, searchHit("Pike Place Market")}});
  RunContext context = local.context();
  EXPECT_FALSE(search(context, "Pike", Topic::FreshwaterFish));
  std::vector<std::string> summaries;
  for (const auto& request : local.server.requests()) {
    // 26 is the length of the summary prefix, which leaves just the escaped title.
    if (request.Path.starts_with("/api/rest_v1/page/summary/")) summaries.push_back(request.Path.substr(26));
  }
  EXPECT_EQ(summaries, (std::vector<std::string>{"Northern%20pike", "Pike%20fish", "Pike%20freshwater%20fish",
                                                 "Pike%20%28fish%29", "Pike%20Place%20Market"}));
  // Three planned titles, two looked-up search titles, three Commons
  // queries; the skipped hit and the Openverse queries pause nothing.
  EXPECT_EQ(local.pauses, times(8, 80));
}

// The broken picture is offered three times, by both planned titles and again by Commons, yet it
// is fetched once: a URL that was tried is remembered until the search ends, also when it failed.
TEST(FindPhoto, EachUrlIsDownloadedOncePerSearch) {
  test::LocalServices local;
  const std::string broken = local.server.url() + "/files/broken.jpg";
  const std::string good = local.server.url() + "/files/good.jpg";
  local.server.reply("/api/rest_v1/page/summary/Widget", Reply{200, summaryWithImage(broken)});
  local.server.reply("/api/rest_v1/page/summary/Widget%20photograph", Reply{200, summaryWithImage(broken)});
  local.server.reply("/w/api.php", Reply{200, commonsWith({broken, good})});
  // 5000 bytes pass the minimum size of 4000, so this picture is turned down for not decoding and
  // not for being small.
  local.server.reply("/files/broken.jpg", picture(std::string(5000, 'x')));
  local.server.reply("/files/good.jpg", picture());

  RunContext context = local.context();
  const auto found = search(context, "Widget", Topic::Generic);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Origin.Source, "commons: Widget photograph");
  const auto all = targets(local.server);
  EXPECT_EQ(std::count(all.begin(), all.end(), "/files/broken.jpg"), 1);
  EXPECT_EQ(local.pauses, times(2, 80));  // both titles count as failed

  // The next search starts with an empty set.
  search(context, "Widget", Topic::Generic);
  const auto again = targets(local.server);
  // The server's list covers both searches, so 2 means one download in each.
  EXPECT_EQ(std::count(again.begin(), again.end(), "/files/broken.jpg"), 2);
}

// Of the four files Commons offers, the first fails to decode and the second wins. The two after
// it are listed as other candidates, up to the limit given, and are not downloaded: a limit of 0
// lists none, 1 lists second.jpg, and 8 lists both.
TEST(FindPhoto, ListsTheWinningAnswersOtherCandidatesWithoutAskingForThem) {
  test::LocalServices local;
  const std::string files = local.server.url() + "/files/";
  local.server.reply("/w/api.php", Reply{200, commonsWith({files + "broken.jpg", files + "good.jpg",
                                                           files + "second.jpg", files + "third.jpg"})});
  local.server.reply("/files/broken.jpg", picture(std::string(5000, 'x')));
  local.server.reply("/files/good.jpg", picture());
  for (const std::size_t others : {0, 1, 8}) {
    const std::size_t before = local.server.requests().size();
    RunContext context = local.context();
    // Called directly because the search helper passes on the photo alone and would lose the other
    // candidates.
    const auto found =
        findPhoto(context.Sources, context.Sleep, photoSearchPlan("Widget", Topic::Generic), others);
    ASSERT_TRUE(found && found->Photo);
    EXPECT_EQ(found->Photo->Origin.Picked.URL, files + "good.jpg");
    std::vector<std::string> listed;
    for (const LabelledCandidate& other : found->Others) {
      EXPECT_EQ(other.Source, "commons: Widget photograph");
      listed.push_back(other.Picked.URL);
    }
    const std::vector<std::string> later{files + "second.jpg", files + "third.jpg"};
    EXPECT_EQ(listed,
              std::vector<std::string>(later.begin(), later.begin() + std::min<std::size_t>(others, 2)));
    // The same requests whether others are asked for or not.
    EXPECT_EQ(local.server.requests().size() - before, 7u) << others;
  }
}

// The first title leads to 3999 bytes and the second to 4000, so the source label tells which size
// was accepted. Both files hold the same picture followed by padding that a JPEG decoder does not
// read, which leaves the size as their only difference.
TEST(FindPhoto, CandidatesUnder4000BytesAreNotDecoded) {
  test::LocalServices local;
  // A small picture that decodes, padded after its end to the sizes tried.
  std::vector<std::uint8_t> grey(300 * 200, 90);
  const std::string small =
      test::encodeJPEG(300, 200, grey, {.colours = test::JpegColours::Grey, .quality = 50});
  // Must come before the padding is worked out: the sizes are unsigned, and a larger picture would
  // make the subtraction wrap round to a huge count.
  ASSERT_LT(small.size(), 3999u);
  local.server.reply("/files/3999.jpg", picture(small + std::string(3999 - small.size(), '\0')));
  local.server.reply("/files/4000.jpg", picture(small + std::string(4000 - small.size(), '\0')));
  local.server.reply("/api/rest_v1/page/summary/A",
                     Reply{200, summaryWithImage(local.server.url() + "/files/3999.jpg")});
  local.server.reply("/api/rest_v1/page/summary/A%20photograph",
                     Reply{200, summaryWithImage(local.server.url() + "/files/4000.jpg")});
  RunContext context = local.context();
  const auto found = search(context, "A", Topic::Generic);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Origin.Source, "wikipedia: A photograph");
}

// With nothing registered every step fails, so the pauses show the full length of each plan. Paris
// waits longest: 8 × 80 ms, 8 × 60 ms and 3 × 80 ms, 1360 ms in all, against 320 ms for Homer.
TEST(FindPhoto, NothingAnywherePausesAsPlanned) {
  const struct {
    std::string answer;
    Topic topic;
    std::vector<milliseconds> pauses;
  } cases[] = {
      {"Homer", Topic::Generic, times(4, 80)},  // 2 titles, then 2 Commons queries
      {"Paris", Topic::CapitalCity,
       [] {
         auto pauses = times(8, 80);       // planned titles
         auto photographs = times(8, 60);  // every query + " photograph"
         pauses.insert(pauses.end(), photographs.begin(), photographs.end());
         auto commons = times(3, 80);  // the first three plain queries
         pauses.insert(pauses.end(), commons.begin(), commons.end());
         return pauses;
       }()},
      {"Japan", Topic::Flag, times(4, 80)},
  };
  for (const auto& c : cases) {
    // New for each case, so that the recorded pauses start empty.
    test::LocalServices local;
    RunContext context = local.context();
    EXPECT_FALSE(search(context, c.answer, c.topic)) << c.answer;
    EXPECT_EQ(local.pauses, c.pauses) << c.answer;
  }
}

}  // namespace
}  // namespace vg
