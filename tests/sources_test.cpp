#include "sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "web_support.h"

namespace vg {
namespace {

using test::Reply;
using test::TestServer;

using test::LocalServices;

TEST(PokemonKey, FollowsTheServiceNames) {
  const struct {
    std::string answer, key;
  } cases[] = {
      {"  Mr. Mime ", "mr-mime"},   {"Farfetch'd", "farfetchd"}, {"Flab\u00E9b\u00E9", "flab\u00E9b\u00E9"},
      {"Type: Null", "type:-null"}, {"PIKACHU", "pikachu"},
  };
  for (const auto& c : cases) EXPECT_EQ(pokemonKey(c.answer), c.key) << c.answer;
}

TEST(Sources, AskTheExactPathsAndQueries) {
  LocalServices local;
  local.server.reply("/api/v2/pokemon/flab%C3%A9b%C3%A9", Reply{200, "{}"});
  local.server.reply("/api/v2/pokemon/type:-null", Reply{200, "{}"});
  local.server.reply("/api/rest_v1/page/summary/Eiffel%20Tower", Reply{200, "{}"});
  const Services services = local.services();
  pokeAPIOfficialArt(services, "Flab\u00E9b\u00E9");
  pokeAPIOfficialArt(services, "Type: Null");
  wikiLeadImage(services, "Eiffel Tower");
  wikiSearchTitle(services, "Eiffel Tower");
  commonsURLs(services, "Eiffel Tower");
  openverseURLs(services, "Eiffel Tower");
  std::vector<std::string> targets;
  for (const auto& request : local.server.requests()) targets.push_back(request.Target);
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/api/v2/pokemon/flab%C3%A9b%C3%A9",
                         "/api/v2/pokemon/type:-null",
                         "/api/rest_v1/page/summary/Eiffel%20Tower",
                         "/w/api.php?action=query&format=json&list=search&srlimit=5&srsearch=Eiffel+Tower",
                         "/w/api.php?action=query&format=json&generator=search&gsrlimit=8&gsrnamespace=6"
                         "&gsrsearch=Eiffel+Tower&iiprop=url%7Csize%7Cmime&iiurlwidth=1280&prop=imageinfo",
                         "/v1/images/?category=photograph&page_size=8&q=Eiffel+Tower",
                     }));
}

TEST(PokeAPIOfficialArt, ArtworkElseTheDefaultSprite) {
  LocalServices local;
  const std::string sprites = "https://raw.githubusercontent.com/PokeAPI/sprites/master/sprites/pokemon/";
  const struct {
    std::string answer, fixture, expected;
  } cases[] = {
      {"Pikachu", "pokeapi/pokemon_pikachu_sprites.json", sprites + "other/official-artwork/25.png"},
      {"Mr. Mime", "pokeapi/pokemon_mr-mime_sprites.json", sprites + "other/official-artwork/122.png"},
      {"Farfetch'd", "pokeapi/pokemon_farfetchd_sprites.json", sprites + "other/official-artwork/83.png"},
      {"Mimikyu Busted", "pokeapi/pokemon_mimikyu-busted_sprites.json", sprites + "10143.png"},
      {"Pikachu Starter", "pokeapi/pokemon_pikachu-starter_full.json",
       sprites + "other/official-artwork/10158.png"},
  };
  for (const auto& c : cases) {
    local.server.replyWithFixture("/api/v2/pokemon/" + pokemonKey(c.answer), c.fixture);
    EXPECT_EQ(pokeAPIOfficialArt(local.services(), c.answer).value(), c.expected) << c.answer;
  }
  local.server.replyWithFixture("/api/v2/pokemon/mr-mime",
                                "pokeapi/pokemon_mr-mime_legacy-no-other_sprites.json");
  EXPECT_EQ(pokeAPIOfficialArt(local.services(), "Mr. Mime").value(), sprites + "122.png");
  EXPECT_EQ(pokeAPIOfficialArt(local.services(), "Missingno").value(), "");  // 404
}

TEST(WikiLeadImage, LandmarkImagesOnlyFromPagesThatAreNotPeople) {
  LocalServices local;
  const std::string commons = "https://upload.wikimedia.org/wikipedia/commons/";
  const struct {
    std::string fixture;
    bool flags;
    std::string expected;
  } cases[] = {
      {"wikipedia_summary/summary_Moscow_city_landmark.json", false,
       commons + "2/23/Spasskaya_Tower_and_the_St._Basil%27s_Cathedral.jpg"},
      {"wikipedia_summary/summary_pt_Fortaleza_do_Morro_de_Sao_Paulo_utm_query.json", false,
       commons + "1/1d/Brazilian_States.PNG"},
      {"wikipedia_summary/summary_Test_disambiguation.json", false, ""},
      {"wikipedia_summary/ASSEMBLED_summary_person_american_actor.json", false, ""},
      {"wikipedia_summary/ASSEMBLED_summary_standard_without_images.json", false, ""},
      {"wikipedia_summary/ASSEMBLED_summary_svg_original_png_thumbnail.json", false, ""},
      {"wikipedia_summary/ASSEMBLED_summary_svg_original_png_thumbnail.json", true,
       commons + "thumb/c/cd/Flag_of_Examplia.svg/320px-Flag_of_Examplia.svg.png"},
      {"wikipedia_summary/summary_Syria_flag_svg_rasterized_original.json", false, ""},
      {"wikipedia_summary/summary_Syria_flag_svg_rasterized_original.json", true,
       commons + "thumb/5/53/Flag_of_Syria.svg/900px-Flag_of_Syria.svg.png"},
  };
  for (const auto& c : cases) {
    local.server.replyWithFixture("/api/rest_v1/page/summary/Page", c.fixture);
    EXPECT_EQ(wikiLeadImage(local.services(), "Page", c.flags).value(), c.expected)
        << c.fixture << " flags " << c.flags;
  }
}

TEST(WikiSearchTitle, FirstAcceptableHit) {
  LocalServices local;
  const struct {
    std::string body, expected;
  } cases[] = {
      {test::fixture("wikipedia_search/search_ja_neko.json"), "\u30CD\u30B3"},
      {test::fixture("wikipedia_search/search_2013_menlo_park_srlimit1.json"), "Edison, New Jersey"},
      {test::fixture("wikipedia_search/search_frwiktionary_empty_results.json"), ""},
      {test::fixture("wikipedia_search/search_frwiktionary_error_nosrsearch.json"), ""},
      {R"j({"query": {"search": [{"title": "Paris (disambiguation)"}, {"title": "Factor analysis"},
          {"title": ""}, {"ns": 0}, 7, {"title": ["Paris"]}, {"title": "Paris"}]}})j",
       "Paris"},
      {R"j({"query": {"search": [{"title": "Tony Actor"}, {"title": "Portrait"}]}})j", ""},
      {R"j({"query": {"search": {"title": "Paris"}}})j", ""},
      {R"j({"query": [{"search": []}]})j", ""},
  };
  for (const auto& c : cases) {
    local.server.reply("/w/api.php", Reply{200, c.body});
    EXPECT_EQ(wikiSearchTitle(local.services(), "x").value(), c.expected) << c.body.substr(0, 60);
  }
}

std::vector<std::string> urlsOf(const Result<std::vector<Candidate>>& candidates) {
  std::vector<std::string> urls;
  for (const Candidate& candidate : candidates.value()) urls.push_back(candidate.URL);
  return urls;
}

std::vector<std::string> sorted(std::vector<std::string> urls) {
  std::sort(urls.begin(), urls.end());
  return urls;
}

TEST(CommonsURLs, PhotographsOfAcceptedTypes) {
  LocalServices local;
  local.server.replyWithFixture(
      "/w/api.php", "commons_imageinfo/ASSEMBLED_commons_generator_search_imageinfo_iiurlwidth1280.json");
  EXPECT_EQ(urlsOf(commonsURLs(local.services(), "x")),
            (std::vector<std::string>{"https://upload.wikimedia.org/wikipedia/commons/thumb/1/1a/"
                                      "Example_landmark_at_dusk.jpg/1280px-Example_landmark_at_dusk.jpg"}));
  // Each hit keeps its file page, where its credit is asked for if wanted.
  const Candidate hit = commonsURLs(local.services(), "x").value().at(0);
  EXPECT_EQ(hit.Attribution.Via, viaCommons);
  EXPECT_EQ(hit.Attribution.SourcePage,
            "https://commons.wikimedia.org/wiki/File:Example_landmark_at_dusk.jpg");
  EXPECT_EQ(hit.CreditRequest, fileInfoURL(local.addresses.Commons, "File:Example landmark at dusk.jpg"));
  // The size is the file's own, not that of the 1280-pixel copy taken.
  EXPECT_EQ(hit.Width, 4000);
  EXPECT_EQ(hit.Height, 3000);
  EXPECT_EQ(hit.FileTitle, "File:Example landmark at dusk.jpg");
  local.server.replyWithFixture("/w/api.php",
                                "commons_imageinfo/ASSEMBLED_commons_generator_search_no_results.json");
  EXPECT_TRUE(commonsURLs(local.services(), "x").value().empty());
  // Without "mime" (an older answer asking only for URLs) nothing qualifies.
  local.server.replyWithFixture("/w/api.php",
                                "commons_imageinfo/enwiki_2013_generator_images_imageinfo_url_Celtuce.json");
  EXPECT_TRUE(commonsURLs(local.services(), "x").value().empty());

  local.server.reply("/w/api.php", Reply{200, R"j({"query": {"pages": {
      "1": {"title": "File:Paris location map.jpg",
        "imageinfo": [{"mime": "image/jpeg", "url": "https://u/a.jpg"}]},
      "2": {"title": "File:Tower.jpg",
        "imageinfo": [{"mime": "IMAGE/JPEG", "url": "https://u/Tower.jpg?x=1"}]},
      "3": {"title": "File:Tower.tif", "imageinfo": [{"mime": "image/tiff", "url": "https://u/t.tif"}]},
      "4": {"title": "File:Anim.gif", "imageinfo": [{"mime": "image/gif", "url": "https://u/a.gif"}]},
      "5": {"title": "File:Plan.svg",
        "imageinfo": [{"mime": "image/svg+xml", "thumburl": "https://u/p.png"}]},
      "6": {"title": "File:W.webp",
        "imageinfo": [{"mime": "image/webp", "thumburl": "", "url": "https://u/w.webp"}]},
      "7": {"title": "File:Empty.jpg", "imageinfo": []},
      "8": {"title": "File:Odd.jpg", "imageinfo": {"mime": "image/jpeg"}},
      "9": {"imageinfo": [7, {"mime": "image/png", "url": "https://u/second.png"}]},
      "10": {"title": 5,
        "imageinfo": [{"mime": "image/png", "thumburl": "https://u/t.png", "url": "https://u/o.png"}]},
      "11": "not a page",
      "12": {"title": "File:Fake.jpg", "imageinfo": [{"mime": "image/jpeg", "url": "https://u/fake.svg"}]}
    }}})j"});
  const auto hits = commonsURLs(local.services(), "x");
  EXPECT_EQ(sorted(urlsOf(hits)),
            (std::vector<std::string>{"https://u/Tower.jpg", "https://u/t.png", "https://u/w.webp"}));
  for (const Candidate& candidate : hits.value()) {
    // The hit whose title is no text has no file page to ask about.
    EXPECT_EQ(candidate.CreditRequest.empty(), candidate.URL == "https://u/t.png") << candidate.URL;
  }
  local.server.reply("/w/api.php", Reply{200, R"j({"query": {"pages": [{"title": "File:A.jpg"}]}})j"});
  EXPECT_TRUE(commonsURLs(local.services(), "x").value().empty());
}

TEST(OpenverseURLs, KeepsTheirQueries) {
  LocalServices local;
  local.server.replyWithFixture("/v1/images/",
                                "openverse/images_q-outsourced-accountant_license-by_jpg_flickr.json");
  EXPECT_EQ(urlsOf(openverseURLs(local.services(), "x")),
            (std::vector<std::string>{"https://live.staticflickr.com/3549/3846977113_01933bdc66_b.jpg",
                                      "https://live.staticflickr.com/3494/3846977199_2c2a169e71_b.jpg",
                                      "https://live.staticflickr.com/3150/2930747100_b4156d77cb_b.jpg",
                                      "https://live.staticflickr.com/3280/2906026575_531ae9654b_b.jpg",
                                      "https://live.staticflickr.com/3499/3238443831_031d18b610_b.jpg"}));
  local.server.replyWithFixture("/v1/images/", "openverse/images_q-dom-quixote_license-by_jpg_flickr.json");
  const Candidate quixote = openverseURLs(local.services(), "x").value().at(0);
  EXPECT_EQ(quixote.Width, 1024);
  EXPECT_EQ(quixote.Height, 683);
  EXPECT_TRUE(quixote.FileTitle.empty());
  local.server.replyWithFixture("/v1/images/", "openverse/images_q-querywithnoresults.json");
  EXPECT_TRUE(openverseURLs(local.services(), "x").value().empty());
  local.server.reply("/v1/images/", Reply{200, R"j({"results": [
      {"title": "Logo of the club", "url": "https://o/club.jpg"},
      {"title": "Bridge", "url": "https://o/photo.gif?size=large"},
      {"title": "Bridge", "url": "https://o/photo.jpg?format=gif"},
      {"url": "https://o/untitled.png"},
      {"title": "Bridge", "url": 12},
      "nothing"]})j"});
  EXPECT_EQ(urlsOf(openverseURLs(local.services(), "x")),
            (std::vector<std::string>{"https://o/photo.jpg?format=gif", "https://o/untitled.png"}));
  local.server.reply("/v1/images/", Reply{200, R"j({"results": {"url": "https://o/a.jpg"}})j"});
  EXPECT_TRUE(openverseURLs(local.services(), "x").value().empty());
}

TEST(CommonsPreviews, OneRequestForManyFilesAnsweredUnderTheTitlesAsked) {
  LocalServices local;
  local.server.reply("/w/api.php", Reply{200, R"j({"query": {
      "normalized": [{"from": "File:Tour_Eiffel.jpg", "to": "File:Tour Eiffel.jpg"}],
      "pages": {
        "1": {"title": "File:Tour Eiffel.jpg", "imageinfo": [{"thumburl":
              "https://thumb.wikimedia.org/wikipedia/commons/thumb/a/a8/Tour_Eiffel.jpg/330px-Tour_Eiffel.jpg?utm_source=x",
              "url": "https://upload.wikimedia.org/wikipedia/commons/a/a8/Tour_Eiffel.jpg"}]},
        "2": {"title": "File:Small.png", "imageinfo": [{"url": "https://upload.wikimedia.org/s/Small.png"}]},
        "-1": {"title": "File:Gone.jpg", "missing": ""},
        "3": {"title": "File:Odd.jpg", "imageinfo": [{"thumburl": "javascript:alert(1)"}]}}}})j"});
  const auto previews = commonsPreviews(
      local.services(), {"File:Tour_Eiffel.jpg", "File:Small.png", "File:Gone.jpg", "File:Odd.jpg"});
  ASSERT_TRUE(previews);
  EXPECT_EQ(
      *previews,
      (std::map<std::string, std::string>{
          {"File:Tour_Eiffel.jpg",
           "https://thumb.wikimedia.org/wikipedia/commons/thumb/a/a8/Tour_Eiffel.jpg/330px-Tour_Eiffel.jpg"},
          {"File:Small.png", "https://upload.wikimedia.org/s/Small.png"}}));
  const auto request = local.server.requests().back();
  EXPECT_EQ(request.Target,
            "/w/api.php?action=query&format=json&iiprop=url&iiurlwidth=330&prop=imageinfo&titles="
            "File%3ATour_Eiffel.jpg%7CFile%3ASmall.png%7CFile%3AGone.jpg%7CFile%3AOdd.jpg");
}

// Whether a source's result is empty, or the error it gave.
template <class T>
Result<bool> emptyOf(Result<T> result) {
  if (!result) return std::unexpected(result.error());
  return result->empty();
}

TEST(Sources, FailuresOfTheNetworkAreErrorsAndEveryOtherGivesTheEmptyResult) {
  LocalServices local;
  const char* paths[] = {"/api/v2/pokemon/x", "/api/rest_v1/page/summary/x", "/w/api.php", "/v1/images/"};
  const auto askAll = [&local] {
    const Services services = local.services();
    return std::vector<Result<bool>>{
        emptyOf(pokeAPIOfficialArt(services, "x")), emptyOf(wikiLeadImage(services, "x")),
        emptyOf(wikiSearchTitle(services, "x")), emptyOf(commonsURLs(services, "x")),
        emptyOf(openverseURLs(services, "x"))};
  };
  // The service answered and has nothing, or its answer is broken (not one
  // JSON object, and no web page either): the empty result.
  for (const Reply& reply :
       {Reply{404, "{}"}, Reply{404, "Not Found", "text/plain"}, Reply{200, "null"}, Reply{200, "[]"},
        Reply{200, "{"}, Reply{200, R"({"type": "standard"} x)"}, Reply{403, R"({"error": "forbidden"})"},
        Reply{200, R"({"error": {"code": "nosrsearch", "info": "The search parameter must be set."}})"},
        Reply{200, R"j({"sprites": [], "query": 1, "results": null, "type": 3})j"}}) {
    for (const char* path : paths) local.server.reply(path, reply);
    for (const auto& result : askAll()) {
      ASSERT_TRUE(result) << reply.Body << ": " << result.error().text();
      EXPECT_TRUE(*result) << reply.Body;
    }
  }
  // It could not be heard: a server error, a page that is not its answer
  // (whatever its status), or a wiki that says it cannot serve now.
  for (const Reply& reply :
       {Reply{500, "{}"}, Reply{503, "<html>busy</html>", "text/html"}, Reply{200, "{", "text/plain"},
        Reply{200, "<html>Sign in to the hotel Wi-Fi</html>", "text/html"},
        Reply{403, "<html>Blocked</html>", "text/html"}, Reply{511, "{}"},
        Reply{200, R"({"error": {"code": "ratelimited", "info": "You've exceeded your rate limit."}})"},
        Reply{200, R"({"error": {"code": "maxlag"}, "servedby": "mw1"})"},
        Reply{200, R"({"error": {"code": "readonly"}})"},
        Reply{200, R"({"error": {"code": "internal_api_error_DBQueryError"}})"}}) {
    for (const char* path : paths) local.server.reply(path, reply);
    for (const auto& result : askAll()) {
      ASSERT_FALSE(result) << reply.Body;
      EXPECT_TRUE(isNetworkFailure(result.error())) << reply.Body;
    }
  }
  local.server.reply(
      "/api/v2/pokemon/x",
      Reply{
          200,
          R"j({"sprites": {"other": {"official-artwork": {"front_default": null}}, "front_default": 5}})j"});
  EXPECT_EQ(pokeAPIOfficialArt(local.services(), "x").value(), "");
  local.server.reply(
      "/api/rest_v1/page/summary/x",
      Reply{200, R"j({"originalimage": "https://u/a.jpg", "thumbnail": {"source": ["https://u/b.jpg"]}})j"});
  EXPECT_EQ(wikiLeadImage(local.services(), "x").value(), "");
}

TEST(Credits, LeadImagesAreLookedUpByTheirFileName) {
  LocalServices local;
  const Services services = local.services();
  const std::string wiki = local.addresses.Wikipedia, commons = local.addresses.Commons;
  const struct {
    std::string url, via, fileTitle, page, title;
  } cases[] = {
      {"https://upload.wikimedia.org/wikipedia/commons/thumb/a/a8/Tour_Eiffel_Wikimedia_Commons.jpg/"
       "1280px-Tour_Eiffel_Wikimedia_Commons.jpg",
       "Wikimedia Commons", "File:Tour_Eiffel_Wikimedia_Commons.jpg",
       commons + "/wiki/File:Tour_Eiffel_Wikimedia_Commons.jpg", "Tour Eiffel Wikimedia Commons"},
      {"https://upload.wikimedia.org/wikipedia/commons/6/69/Caf%C3%A9_%281%29.png", "Wikimedia Commons",
       "File:Caf\u00E9_(1).png", commons + "/wiki/File:Caf%C3%A9_%281%29.png", "Caf\u00E9 (1)"},
      {"https://upload.wikimedia.org/wikipedia/en/4/4a/Example_logo.png?x=1", "Wikipedia",
       "File:Example_logo.png", wiki + "/wiki/File:Example_logo.png", "Example logo"},
      {"https://example.org/pictures/photo.jpg", "Wikipedia", "", "", ""},
      {"https://upload.wikimedia.org/wikipedia/commons/6/", "Wikipedia", "", "", ""},
  };
  for (const auto& c : cases) {
    const Candidate candidate = leadImageCandidate(services, c.url);
    EXPECT_EQ(candidate.URL, c.url);
    EXPECT_EQ(candidate.Attribution.Via, c.via) << c.url;
    EXPECT_EQ(candidate.CreditRequest, c.fileTitle.empty() ? "" : fileInfoURL(wiki, c.fileTitle)) << c.url;
    EXPECT_EQ(candidate.Attribution.SourcePage, c.page) << c.url;
    EXPECT_EQ(candidate.Attribution.Title, c.title) << c.url;
  }
  EXPECT_EQ(
      fileInfoURL("https://w", "File:A b.jpg"),
      "https://w/w/api.php?action=query&format=json&formatversion=2&iiextmetadatafilter=ObjectName%7CArtist"
      "%7CCredit%7CLicenseShortName%7CLicenseUrl%7CAttributionRequired%7CNonFree&iiextmetadatalanguage=en"
      "&iiprop=extmetadata%7Curl&prop=imageinfo&titles=File%3AA+b.jpg");
}

TEST(Credits, AFailedLookUpLeavesTheLicenceUnknown) {
  LocalServices local;
  Candidate candidate = leadImageCandidate(local.services(), "https://u/wikipedia/commons/1/1a/T.jpg");
  const std::string target = candidate.CreditRequest.substr(local.addresses.Wikipedia.size());
  local.server.replyWithFixture(target,
                                "commons_extmetadata/enwiki_fv2_extmetadata_Mark_Selby_cc-by-sa-4.0.json");
  const Credit found = lookUpCredit(local.services(), candidate);
  EXPECT_EQ(found.Author, "DerHexer");
  EXPECT_EQ(found.Licence, "CC BY-SA 4.0");
  // The answer has no description page: the file's own stays.
  EXPECT_EQ(found.SourcePage, local.addresses.Commons + "/wiki/File:T.jpg");
  EXPECT_EQ(found.Via, viaCommons);

  for (const Reply& reply : {Reply{404, "{}"}, Reply{429, "{}"}, Reply{500, "{}"},
                             Reply{200,
                                   test::fixture("commons_extmetadata/"
                                                 "enwiki_fv2_extmetadata_Mark_Selby_cc-by-sa-4.0.json"),
                                   "application/json",
                                   {},
                                   std::chrono::milliseconds(0),
                                   true},
                             Reply{200, "null"}, Reply{200, R"j({"batchcomplete": true})j"},
                             Reply{200, "<html>Sign in</html>", "text/html"}}) {
    local.server.reply(target, reply);
    const Credit credit = lookUpCredit(local.services(), candidate);
    EXPECT_EQ(licenceShown(credit), "licence unknown") << reply.Status << reply.Body.substr(0, 40);
    EXPECT_EQ(credit.SourcePage, found.SourcePage);
  }
  // A 429 was asked again before it counted as a failure.
  EXPECT_FALSE(local.pauses.empty());

  // Nothing to look up: no request.
  const std::size_t asked = local.server.requests().size();
  candidate.CreditRequest.clear();
  EXPECT_EQ(licenceShown(lookUpCredit(local.services(), candidate)), "licence unknown");
  EXPECT_EQ(local.server.requests().size(), asked);
}

TEST(Filters, TitlesUrlsAndPeople) {
  for (const bool flags : {false, true}) {
    EXPECT_TRUE(badTitle("Iconic bridge", flags));
    EXPECT_TRUE(badTitle("Logopedia", flags));
    EXPECT_TRUE(badTitle("COAT OF ARMS of Peru", flags));
    EXPECT_FALSE(badTitle("Eiffel Tower", flags));
    EXPECT_EQ(badTitle("Flag of Japan", flags), !flags);
    EXPECT_EQ(badTitle("https://u/thumb/Flag_of_Japan.svg.png", flags), !flags);
  }
  EXPECT_FALSE(goodImageURL(""));
  EXPECT_FALSE(goodImageURL("https://u/Map.SVG"));
  EXPECT_FALSE(goodImageURL("https://u/a.gif?x=.jpg"));
  EXPECT_TRUE(goodImageURL("https://u/Map.svg.png"));
  EXPECT_TRUE(goodImageURL("https://u/photo.jpg?format=gif"));
  EXPECT_FALSE(goodImageURL("https://u/Paris_locator.jpg"));

  const auto summary = [](std::string description, std::string extract, std::string title) {
    return nlohmann::json{{"description", description}, {"extract", extract}, {"title", title}};
  };
  EXPECT_TRUE(personPage(summary("American actor", "", "Jordan Example")));
  EXPECT_TRUE(personPage(summary("Farm machine", "", "Tractor")));
  EXPECT_TRUE(personPage(summary("", "Known for artistic work", "X")));
  EXPECT_TRUE(personPage(summary("", "A poetry festival", "X")));
  EXPECT_FALSE(personPage(summary("Iron lattice tower", "In Paris", "Eiffel Tower")));
  EXPECT_FALSE(personPage(nlohmann::json{{"description", 5}, {"title", nullptr}}));
}

}  // namespace
}  // namespace vg
