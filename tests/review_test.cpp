#include "review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "credit.h"
#include "decode.h"
#include "hints.h"
#include "image_support.h"
#include "platform.h"
#include "run.h"
#include "save.h"
#include "sources.h"
#include "support.h"
#include "text.h"
#include "url.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// Every tag of the page is one of the page's own, and none carries an
// event handler or a script address: whatever came from outside is text.
void expectOnlyOwnTags(const std::string& page) {
  static const std::regex tag(R"(<(/?)([!A-Za-z0-9]+)([^>]*)>)");
  static const std::set<std::string> own = {"!DOCTYPE", "html",   "head", "meta",  "title",   "style",
                                            "body",     "header", "h1",   "p",     "main",    "article",
                                            "img",      "div",    "a",    "audio", "section", "h2"};
  for (auto match = std::sregex_iterator(page.begin(), page.end(), tag); match != std::sregex_iterator();
       ++match) {
    EXPECT_TRUE(own.contains((*match)[2].str())) << match->str();
    // Outside the quoted values, which hold escaped text only.
    const std::string attributes = (*match)[3].str();
    const std::string unquoted = std::regex_replace(attributes, std::regex("\"[^\"]*\""), "\"\"");
    EXPECT_FALSE(std::regex_search(unquoted, std::regex(R"(\son\w*\s*=)", std::regex::icase)))
        << match->str();
    for (const std::string name : {"href", "src"}) {
      const std::regex address(" " + name + "=\"([^\"]*)\"");
      std::smatch value;
      if (std::regex_search(attributes, value, address)) {
        EXPECT_FALSE(
            std::regex_search(value[1].str(), std::regex("^\\s*(javascript|data):", std::regex::icase)))
            << match->str();
      }
    }
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(ReviewPage, TextsFromOutsideAreShownAsText) {
  EXPECT_EQ(fileLink("REZA_Quiz \xC3\xA9t\xC3\xA9", "01 QQW_Who?^^_A#B&C%.jpg"),
            "REZA_Quiz%20%C3%A9t%C3%A9/01%20QQW_Who%3F%5E%5E_A%23B%26C%25.jpg");
  EXPECT_EQ(fileLink("a/b\\c", "x.jpg"), "a%2Fb%5Cc/x.jpg");

  Entry hostile;
  hostile.Result = Outcome::Written;
  hostile.FileName = "QQW_<img src=x onerror=alert(1)>^^_x.jpg";
  hostile.Clue = "<script>alert(1)</script>";
  hostile.Answer = "\"><svg onload=alert(1)>";
  hostile.Picture.Source = "wikipedia: <b>";
  hostile.Picture.URL = "https://example.org/a b\"onmouseover=\"alert(1)<>";
  Entry scriptAddress = hostile;
  scriptAddress.Picture.URL = "javascript:alert(1)";
  // A credit read back from a picture another program wrote holds any text.
  scriptAddress.Picture.Attribution =
      Credit{"<b>T</b>", "<img src=x onerror=alert(1)>", "CC <BY>", "javascript:alert(1)", "", "W"};
  Entry dataAddress = hostile;
  dataAddress.Result = Outcome::AlreadyThere;
  dataAddress.Picture.URL = " data:text/html,<script>alert(1)</script>";
  const std::string page = reviewPage("<i>Quiz</i>", {hostile, scriptAddress, dataAddress}, {1, 1, 0, 0});
  expectOnlyOwnTags(page);
  EXPECT_NE(page.find("<img class=\"thumb\" src=\"%3Ci%3EQuiz%3C%2Fi%3E/"
                      "QQW_%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E%5E%5E_x.jpg\""),
            std::string::npos)
      << page;
  // A web address is a link, encoded where a URL may not hold a byte and
  // escaped in the attribute; any other address is only text.
  EXPECT_NE(
      page.find("<a href=\"https://example.org/a%20b%22onmouseover=%22alert(1)%3C%3E\" "
                "rel=\"noreferrer\">https://example.org/a b&quot;onmouseover=&quot;alert(1)&lt;&gt;</a>"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find("wikipedia: &lt;b&gt; javascript:alert(1)</p>"), std::string::npos) << page;
  EXPECT_NE(
      page.find("<p class=\"credit\">Photo: &lt;img src=x onerror=alert(1)&gt;, CC &lt;BY&gt;, via W</p>"),
      std::string::npos)
      << page;
  EXPECT_NE(
      page.find(
          "<p class=\"line\">&quot;&gt;&lt;svg onload=alert(1)&gt;: &quot;&lt;b&gt;T&lt;/b&gt;&quot; by "
          "&lt;img src=x onerror=alert(1)&gt;, CC &lt;BY&gt; (javascript:alert(1)), via W</p>"),
      std::string::npos)
      << page;
  EXPECT_EQ(std::count(page.begin(), page.end(), '<'), std::count(page.begin(), page.end(), '>'));
}

// The values of `attribute` in the page's tags, in order.
std::vector<std::string> attributes(const std::string& page, const std::string& attribute) {
  std::vector<std::string> values;
  const std::regex pattern(" " + attribute + "=\"([^\"]*)\"");
  for (auto match = std::sregex_iterator(page.begin(), page.end(), pattern); match != std::sregex_iterator();
       ++match) {
    values.push_back((*match)[1].str());
  }
  return values;
}

// The page's cards, each as its text from "<article" to "</article>".
std::vector<std::string> cardsOf(const std::string& page) {
  std::vector<std::string> cards;
  for (std::size_t at = 0; (at = page.find("<article", at)) != std::string::npos;) {
    const std::size_t end = page.find("</article>", at);
    cards.push_back(page.substr(at, end - at));
    at = end;
  }
  return cards;
}

// What the console asks after the page's line, when the round has a
// question picture.
const std::string choicePrompt =
    "\nAnother picture for a question: its number on the review page, then the\n"
    "  letter of another picture, ? and words to search with, card, a picture\n"
    "  file or a web address (7b, 7 ? eiffel tower, 7 card, 7 photo.jpg,\n"
    "  7 https://...). An empty line ends.\n";

TEST(ReviewPage, ARoundWithEveryOutcome) {
  test::TempFolder folder;
  test::writeFile(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt");
  test::writeFile(folder / "in/QQW_Broken^^_Oslo.txt");
  test::writeFile(folder / "in/QQW_Capital^^_Paris.txt");
  test::writeFile(folder / "in/QQW_Who^^_Nobody Known.txt");
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(3000, 'a'));
  // Paris's picture is there from an earlier run, credited in its comment;
  // a folder stands where Oslo's picture would be written.
  const auto earlier = decodeAndFit(test::noiseJPEG(640, 480));
  ASSERT_TRUE(earlier);
  fs::create_directories(folder / "REZA_Quiz");
  ASSERT_TRUE(saveJPEG(*earlier, (folder / "REZA_Quiz/QQW_Capital^^_Paris.jpg").string(),
                       "wikipedia: Paris https://upload.example.org/Paris & co.jpg"));
  fs::create_directories(folder / "REZA_Quiz/QQW_Broken^^_Oslo.jpg");
  test::LocalServices services;
  const std::string art = services.server.url() + "/art/25.jpg";
  services.server.reply("/api/v2/pokemon/pikachu",
                        test::Reply{200, R"({"sprites": {"front_default": ")" + art + "\"}}"});
  services.server.reply("/art/25.jpg", test::Reply{200, test::noiseJPEG(640, 480), "image/jpeg"});

  // Without the word no page is written.
  const fs::path page = folder / "REZA_Quiz review.html";
  const test::ProgramRun plain =
      test::runProgram({(folder / "in/Pokemon").string()}, folder.text() + "\nQuiz\nn\n", services);
  EXPECT_EQ(plain.Transcript.find("Review page"), std::string::npos);
  EXPECT_FALSE(fs::exists(page));
  fs::remove(folder / "REZA_Quiz/QQW_Which one^^_Pikachu.jpg");
  test::writeFile(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt");

  const test::ProgramRun run =
      test::runProgram({(folder / "in").string(), "--review", (folder / "songs").string()},
                       folder.text() + "\nQuiz\nn\na\n", services);
  EXPECT_EQ(run.ExitCode, 0);
  // The page is served for choosing too, at an address of this run's.
  const std::string transcript = std::regex_replace(
      run.Transcript, std::regex("http://127\\.0\\.0\\.1:[0-9]+/\\?t=[0-9a-f]{64}\n"), "ADDRESS\n");
  EXPECT_TRUE(transcript.ends_with(
      "in the folder name, e.g.  REZA Capital Cities\n"
      "Credits: " +
      (folder / "REZA_Quiz credits.txt").string() + "\nReview page: " + page.string() +
      "\n\nChoose in the browser: ADDRESS\n" + choicePrompt + "Change: \n\nPress Enter to close..."))
      << run.Transcript;
  const std::string html = test::readFile(page);
  EXPECT_FALSE(fs::exists(page.string() + ".part"));
  expectOnlyOwnTags(html);
  EXPECT_NE(html.find("<h1>Review: REZA_Quiz</h1>\n<p class=\"totals\">5 question(s): photos 2 \xC2\xB7 "
                      "already there 1 \xC2\xB7 label cards 1 \xC2\xB7 failed 1</p>"),
            std::string::npos);

  const std::vector<std::string> cards = cardsOf(html);
  ASSERT_EQ(cards.size(), 5u) << html;
  const struct {
    std::vector<std::string> parts;
  } expected[] = {
      {{"<img class=\"thumb\" src=\"REZA_Quiz/QQW_Which%20one%5E%5E_Pikachu.jpg\"",
        "<p class=\"clue\">Which one</p>", "<p class=\"answer\">Pikachu</p>",
        "<p class=\"outcome\">pokeapi: Pikachu <a href=\"" + art + "\" rel=\"noreferrer\">" + art +
            "</a></p>"}},
      {{"<article class=\"card failed\">", "no picture", "<p class=\"answer\">Oslo</p>",
        "<p class=\"outcome\">save error: rename "}},
      {{"src=\"REZA_Quiz/QQW_Capital%5E%5E_Paris.jpg\"",
        "<p class=\"outcome\">already there: wikipedia: Paris "
        "<a href=\"https://upload.example.org/Paris%20&amp;%20co.jpg\" rel=\"noreferrer\">"
        "https://upload.example.org/Paris &amp; co.jpg</a></p>"}},
      {{"src=\"REZA_Quiz/QQW_Who%5E%5E_Nobody%20Known.jpg\"", "<p class=\"outcome\">label card</p>"}},
      {{"<p class=\"clue\">Name the artist</p>", "<p class=\"answer\">Adele</p>", "Title: Hello",
        "Artist: Adele", "<p class=\"outcome\">audio copied</p>",
        "<audio controls preload=\"none\" src=\"REZA_Quiz/QQW_Name%20the%20artist%5E%5E_Adele.mp3\">"}},
  };
  for (std::size_t index = 0; index < cards.size(); ++index) {
    for (const std::string& part : expected[index].parts) {
      EXPECT_NE(cards[index].find(part), std::string::npos) << part << "\nin\n" << cards[index];
    }
  }
  // Every link leads from the page's folder to a file the run left there.
  for (const std::string& link : attributes(html, "src")) {
    EXPECT_TRUE(fs::is_regular_file(folder.path() / toPath(percentDecoded(link)))) << link;
  }

  // A page that cannot be written is said so, and the run ends as before.
  fs::create_directories(folder / "elsewhere/REZA_Quiz review.html");
  test::writeFile(folder / "more/QQW_Who^^_Somebody.txt");
  const test::ProgramRun blocked = test::runProgram(
      {(folder / "more").string(), "review"}, (folder / "elsewhere").string() + "\nQuiz\nn\n", services);
  EXPECT_EQ(blocked.ExitCode, 0);
  EXPECT_NE(blocked.Transcript.find("REZA Capital Cities\nReview page not written: rename " +
                                    (folder / "elsewhere/REZA_Quiz review.html.part").string() + " "),
            std::string::npos)
      << blocked.Transcript;
  EXPECT_FALSE(fs::exists(folder / "elsewhere/REZA_Quiz review.html.part"));
  EXPECT_FALSE(fs::exists(folder / "elsewhere/REZA_Quiz credits.txt"));  // no photo to credit
}

// Every line of the credits file, which ends each with the system's line
// ending.
std::vector<std::string> creditsFileLines(const fs::path& path) {
  const std::string text = test::readFile(path);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find(textLineEnd, at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "an unended line in " << text;
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + textLineEnd.size();
  }
  return lines;
}

TEST(ReviewPage, CreditsOfEveryPhotoForOneRequestEach) {
  test::TempFolder folder;
  test::LocalServices services;
  auto& server = services.server;
  const auto serve = [&](const std::string& target, const std::string& body) {
    server.reply(target, test::Reply{200, body});
  };
  const auto picture = [&](const std::string& path) {
    server.reply(path, test::Reply{200, test::noiseJPEG(640, 480), "image/jpeg"});
    return server.url() + path;
  };
  const auto target = [&](const std::string& url) { return url.substr(server.url().size()); };
  // Pikachu from PokeAPI.
  serve("/api/v2/pokemon/pikachu", R"({"sprites": {"front_default": ")" + picture("/art/25.jpg") + "\"}}");
  // Cricket: a lead image that lives on Commons, looked up on Wikipedia.
  serve("/w/api.php?action=query&format=json&list=search&srlimit=5&srsearch=Cricket+sport",
        R"({"query": {"search": [{"title": "Cricket"}]}})");
  serve("/api/rest_v1/page/summary/Cricket",
        R"({"thumbnail": {"source": ")" +
            picture("/wikipedia/commons/thumb/a/ab/Mark_Selby.jpg/330px-Mark_Selby.jpg") + "?w=330\"}}");
  const std::string selby = fileInfoURL(services.addresses.Wikipedia, "File:Mark_Selby.jpg");
  server.replyWithFixture(target(selby),
                          "commons_extmetadata/enwiki_fv2_extmetadata_Mark_Selby_cc-by-sa-4.0.json");
  // Peru and Paris: Commons hits, looked up on Commons; Paris's look-up
  // finds nothing.
  const std::string commonsSearch =
      "/w/api.php?action=query&format=json&generator=search&gsrlimit=8&gsrnamespace=6&gsrsearch=";
  const std::string commonsInfo = "+photograph&iiprop=url%7Csize%7Cmime&iiurlwidth=1280&prop=imageinfo";
  serve(commonsSearch + "Machu+Picchu" + commonsInfo,
        R"({"query": {"pages": {"7": {"title": "File:M.jpg", "imageinfo": [{"mime": "image/jpeg", "url": ")" +
            picture("/files/m.jpg") + "\"}]}}}}");
  const std::string adams = fileInfoURL(services.addresses.Commons, "File:M.jpg");
  server.replyWithFixture(
      target(adams),
      "commons_extmetadata/enwiki_fv2_extmetadata_Douglas_adams_portrait_cropped_cc-by-sa-2.0.json");
  serve(commonsSearch + "Eiffel+Tower" + commonsInfo,
        R"({"query": {"pages": {"1": {"title": "File:T.jpg", "imageinfo": [{"mime": "image/jpeg", "url": ")" +
            picture("/files/t.jpg") + "\"}]}}}}");
  const std::string eiffel = fileInfoURL(services.addresses.Commons, "File:T.jpg");
  // Pike: an Openverse result, which holds its own credit.
  std::string openverse = test::fixture("openverse/images_q-dom-quixote_license-by_jpg_flickr.json");
  const std::string flickr = "https://live.staticflickr.com/3151/2992443258_c7882e2d3e_b.jpg";
  openverse.replace(openverse.find(flickr), flickr.size(), picture("/files/pike.jpg"));
  serve("/v1/images/?category=photograph&page_size=8&q=Pike+fish+photograph", openverse);
  for (const char* name :
       {"Capital cities/QQW_Capital of France^^_Paris.txt", "Countries/QQW_Which country^^_Peru.txt",
        "Fresh fish/QQW_Which fish^^_Pike.txt", "Pokemon/QQW_Who is it^^_Pikachu.txt",
        "QQW_Who^^_Nobody Known.txt", "Sport/QQW_Which sport^^_Cricket.txt"}) {
    test::writeFile(folder / "round" / name);
  }
  const auto restoreQuestions = [&] {
    for (const auto& entry : fs::recursive_directory_iterator(folder / "round")) {
      if (entry.path().extension() == ".off") {
        fs::rename(entry.path(), entry.path().parent_path() / entry.path().stem());
      }
    }
  };
  const auto targetsSince = [&](std::size_t first) {
    std::vector<std::string> targets;
    const auto requests = server.requests();
    for (std::size_t index = first; index < requests.size(); ++index)
      targets.push_back(requests[index].Target);
    return targets;
  };

  const test::ProgramRun plain =
      test::runProgram({(folder / "round").string()}, folder.text() + "\nQuiz\nn\n", services);
  ASSERT_EQ(plain.ExitCode, 0) << plain.Transcript;
  const std::vector<std::string> plainTargets = targetsSince(0);
  EXPECT_TRUE(jpegXMP(test::readFile(folder / "REZA_Quiz/QQW_Which sport^^_Cricket.jpg")).empty());
  fs::remove_all(folder / "REZA_Quiz");
  restoreQuestions();

  const std::size_t first = server.requests().size();
  const test::ProgramRun run =
      test::runProgram({(folder / "round").string(), "review"}, folder.text() + "\nQuiz\nn\n", services);
  ASSERT_EQ(run.ExitCode, 0) << run.Transcript;
  // The same requests in the same order, and one more after each Commons
  // or Wikipedia photo was taken: its file's metadata; then, after the
  // run, the searches for other pictures that the walks did not reach.
  std::vector<std::string> reviewTargets = targetsSince(first);
  for (const auto& [lookUp, photo] : {std::pair{eiffel, "/files/t.jpg"}, std::pair{adams, "/files/m.jpg"},
                                      std::pair{selby,
                                                "/wikipedia/commons/thumb/a/ab/Mark_Selby.jpg/"
                                                "330px-Mark_Selby.jpg"}}) {
    const auto at = std::find(reviewTargets.begin(), reviewTargets.end(), target(lookUp));
    ASSERT_NE(at, reviewTargets.end()) << lookUp;
    ASSERT_NE(at, reviewTargets.begin());
    EXPECT_EQ(*(at - 1), photo);
    reviewTargets.erase(at);
  }
  ASSERT_GE(reviewTargets.size(), plainTargets.size());
  const std::vector<std::string> others(
      reviewTargets.begin() + static_cast<std::ptrdiff_t>(plainTargets.size()), reviewTargets.end());
  reviewTargets.resize(plainTargets.size());
  EXPECT_EQ(reviewTargets, plainTargets);
  const std::string openverseSearch = "/v1/images/?category=photograph&page_size=8&q=";
  const std::string commonsPlain = "&iiprop=url%7Csize%7Cmime&iiurlwidth=1280&prop=imageinfo";
  // Pike's photo came from its second Openverse search: its main phrase's
  // searches were asked by the walk already. Nobody Known has a card.
  EXPECT_EQ(others, (std::vector<std::string>{
                        commonsSearch + "Eiffel+Tower" + commonsPlain, openverseSearch + "Eiffel+Tower",
                        commonsSearch + "Machu+Picchu" + commonsPlain, openverseSearch + "Machu+Picchu",
                        commonsSearch + "Pikachu+Pok%C3%A9mon" + commonsPlain,
                        openverseSearch + "Pikachu+Pok%C3%A9mon",
                        commonsSearch + "Cricket+sport" + commonsPlain, openverseSearch + "Cricket+sport"}));

  const std::vector<std::string> expected = {
      "Paris: \"T\", author unknown, licence unknown, via Wikimedia Commons: " + services.addresses.Commons +
          "/wiki/File:T.jpg",
      "Peru: \"Douglas adams portrait cropped\" by Douglas_adams_portrait.jpg: michael hughes from berlin, "
      "germany; derivative work: Beao, CC BY-SA 2.0 (https://creativecommons.org/licenses/by-sa/2.0), via "
      "Wikimedia Commons: https://commons.wikimedia.org/wiki/File:Douglas_adams_portrait_cropped.jpg",
      "Pike: \"000742 - Alcal\u00E1 de Henares\" by M.Peinado, CC BY 2.0 "
      "(https://creativecommons.org/licenses/by/2.0/), via Openverse: "
      "https://www.flickr.com/photos/12066793@N05/2992443258",
      "Pikachu: Photo, author unknown, no licence given, via PokeAPI: " + server.url() + "/art/25.jpg",
      "Cricket: \"Mark Selby at Snooker German Masters (DerHexer) 2015-02-04 02\" by DerHexer, CC BY-SA 4.0 "
      "(http://creativecommons.org/licenses/by-sa/4.0), via Wikimedia Commons: " +
          services.addresses.Commons + "/wiki/File:Mark_Selby.jpg",
  };
  const fs::path credits = folder / "REZA_Quiz credits.txt";
  EXPECT_EQ(creditsFileLines(credits), expected);
  EXPECT_NE(run.Transcript.find("\nCredits: " + credits.string() + "\nReview page: "), std::string::npos)
      << run.Transcript;

  // The page shows each photo's author and licence, marks the two a host
  // must check, and ends with the same lines.
  const std::string html = test::readFile(folder / "REZA_Quiz review.html");
  expectOnlyOwnTags(html);
  const std::vector<std::string> cards = cardsOf(html);
  ASSERT_EQ(cards.size(), 6u);
  EXPECT_TRUE(cards[0].starts_with("<article class=\"card check\">")) << cards[0];
  EXPECT_NE(cards[0].find("<p class=\"attention\">Check before showing: licence unknown</p>"),
            std::string::npos);
  EXPECT_NE(cards[1].find(
                "<p class=\"credit\">Photo: Douglas_adams_portrait.jpg: michael hughes from berlin, "
                "germany; derivative work: Beao, <a href=\"https://creativecommons.org/licenses/by-sa/2.0\" "
                "rel=\"noreferrer\">CC BY-SA 2.0</a>, via Wikimedia Commons</p>"),
            std::string::npos)
      << cards[1];
  EXPECT_EQ(cards[1].find("attention"), std::string::npos);
  EXPECT_NE(cards[3].find("Check before showing: no licence given"), std::string::npos) << cards[3];
  EXPECT_EQ(cards[4].find("class=\"credit\""), std::string::npos) << cards[4];  // the label card
  EXPECT_NE(cards[5].find("<p class=\"credit\">Photo: DerHexer, <a href="), std::string::npos) << cards[5];
  std::string section = "<section class=\"credits\">\n<h2>Credits</h2>\n";
  for (const std::string& line : expected) section += "<p class=\"line\">" + escapeHTML(line) + "</p>\n";
  EXPECT_NE(html.find(section + "</section>\n</body>"), std::string::npos) << html;

  // Run again, everything already there: the credits come back from the
  // pictures themselves, without a request.
  std::filesystem::remove(credits);
  restoreQuestions();
  const std::size_t before = server.requests().size();
  const test::ProgramRun again =
      test::runProgram({(folder / "round").string(), "review"}, folder.text() + "\nQuiz\nn\n", services);
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_EQ(creditsFileLines(credits), expected) << again.Transcript;

  // Explorer's Authors and Copyright, as another program reads them.
  const nlohmann::json tags = test::exiftoolTags(folder / "REZA_Quiz/QQW_Which sport^^_Cricket.jpg");
  if (tags.empty()) GTEST_SKIP() << "exiftool could not be run";
  EXPECT_EQ(tags.value("XMP-dc:Creator", ""), "DerHexer");
  EXPECT_EQ(tags.value("XMP-dc:Rights", ""), "Photo: DerHexer, CC BY-SA 4.0, via Wikimedia Commons");
  EXPECT_EQ(tags.value("XMP-xmpRights:WebStatement", ""), "http://creativecommons.org/licenses/by-sa/4.0");
}

TEST(ReviewPage, PicturesWorthASecondLookByWholeWords) {
  const struct {
    std::string source, url;
    Topic topic;
    std::string doubt;  // empty: none
  } cases[] = {
      {"commons: Paris map", "https://example.org/a.jpg", Topic::Generic, "Check: the picture may be a map"},
      {"wikipedia: France", "https://example.org/Location_map_of_France.png", Topic::Generic,
       "Check: the picture may be a map"},
      {"commons: Maps of Europe", "https://example.org/a.jpg", Topic::Generic,
       "Check: the picture may be a map"},
      {"commons: Bitmap font", "https://example.org/a.jpg", Topic::Generic, ""},
      {"wikipedia: Mapuche", "https://example.org/Mapuche_people.jpg", Topic::Generic, ""},
      {"wikipedia: France", "https://example.org/Flag_of_France.png", Topic::Generic,
       "Check: the picture may be a flag"},
      {"wikipedia: France", "https://example.org/Flag_of_France.png", Topic::Flag, ""},
      {"wikipedia: Flagstaff", "https://example.org/Flagstaff.jpg", Topic::Generic, ""},
      {"commons: Paintings of Paris", "https://example.org/a.jpg", Topic::Generic,
       "Check: the picture may be a painting"},
      {"openverse: Redrawing", "https://example.org/a.jpg", Topic::Generic, ""},
  };
  for (const auto& c : cases) {
    const Entry question{.FileName = "QQW_a^^_b.jpg",
                         .Context = c.topic,
                         .Result = Outcome::Written,
                         .Picture = {.Source = c.source, .URL = c.url}};
    EXPECT_EQ(doubtOf(question), c.doubt) << c.source << " " << c.url;
  }
  EXPECT_EQ(doubtOf({.FileName = "QQW_a^^_b.jpg", .Result = Outcome::LabelCard}),
            "Label card: no photo was found");
}

TEST(ReviewPage, CreditsFileFollowsTheRoundWhenItsLastCreditGoes) {
  test::TempFolder folder;
  const std::string out = (folder / "REZA_Quiz").string();
  const fs::path credits = folder / "REZA_Quiz credits.txt";
  Entry photo{.FileName = "QQW_a^^_Rome.jpg", .Answer = "Rome", .Result = Outcome::Written};
  photo.Picture = {"web address", "https://example.org/rome.jpg", Credit{}};
  test::ScriptedConsole console("");
  writeReview(console.console, out, "REZA_Quiz", {photo}, Tally{});
  ASSERT_TRUE(fs::exists(credits));

  // The photo became a card: no line is left to credit.
  photo.Result = Outcome::LabelCard;
  photo.Picture = {"label-card", "", std::nullopt};
  writeReview(console.console, out, "REZA_Quiz", {photo}, Tally{});
  EXPECT_FALSE(fs::exists(credits)) << test::readFile(credits);
  EXPECT_TRUE(fs::exists(folder / "REZA_Quiz review.html"));
}

#ifndef _WIN32
// A file URL for an absolute path.
std::string fileURL(const fs::path& path) { return "file://" + percentEncoded(path.string(), "/"); }

TEST(ReviewPage, ARoundMadeInTwoRunsIsCreditedWhole) {
  test::TempFolder folder;
  for (const std::string answer : {"Alpha", "Beta", "Gamma"}) {
    test::writeFile(folder / ("in/QQW_Which^^_" + answer + ".txt"));
  }
  // Lead images on Commons; the first run's network keeps Gamma (a server
  // error), and the second run, with `replace` gone, has Gamma alone.
  test::LocalServices services;
  services.server.reply("/wikipedia/commons/a/ab/Photo.jpg", {200, test::noiseJPEG(640, 480), "image/jpeg"});
  const test::Reply summary{200, R"({"originalimage": {"source": ")" + services.server.url() +
                                     "/wikipedia/commons/a/ab/Photo.jpg\"}}"};
  services.server.reply("/api/rest_v1/page/summary/Alpha", summary);
  services.server.reply("/api/rest_v1/page/summary/Beta", summary);
  services.server.reply("/api/rest_v1/page/summary/Gamma", {503, "busy", "text/plain"});
  const std::string answers = folder.text() + "\nQuiz\nn\n";
  const test::ProgramRun first =
      test::runProgram({(folder / "in").string(), "review", "replace"}, answers, services);
  const fs::path credits = folder / "REZA_Quiz credits.txt";
  const std::vector<std::string> firstLines = creditsFileLines(credits);
  ASSERT_EQ(firstLines.size(), 2u) << first.Transcript;

  services.server.reply("/api/rest_v1/page/summary/Gamma", summary);
  const test::ProgramRun second = test::runProgram({(folder / "in").string(), "review"}, answers, services);
  const std::vector<std::string> lines = creditsFileLines(credits);
  ASSERT_EQ(lines.size(), 3u) << second.Transcript;
  EXPECT_EQ(lines[0], firstLines[0]);
  EXPECT_EQ(lines[1], firstLines[1]);
  EXPECT_TRUE(lines[2].starts_with("Gamma: ")) << lines[2];
  const std::string page = test::readFile(folder / "REZA_Quiz review.html");
  const std::vector<std::string> cards = cardsOf(page);
  ASSERT_EQ(cards.size(), 3u);
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_TRUE(cards[index].contains(std::string("<p class=\"answer\">") + "ABG"[index])) << cards[index];
  }
}

TEST(ReviewPage, ThumbnailsLoadInABrowser) {
  const std::string chromium = "chromium";
  ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
      << "chromium is not installed (scripts/setup.sh)";

  test::TempFolder folder;
  test::LocalServices services;
  struct Colour {
    std::string name;
    std::uint8_t red, green, blue;
  };
  const Colour colours[] = {
      {"Charmander", 220, 40, 30}, {"Bulbasaur", 40, 190, 70}, {"Squirtle", 40, 70, 220}};
  // Each has two other pictures, found by the Commons search of its main
  // phrase after the run, whose previews the page shows.
  const std::vector<Colour> others[] = {{{"Charmander1", 240, 220, 30}, {"Charmander2", 30, 220, 220}},
                                        {{"Bulbasaur1", 220, 30, 220}, {"Bulbasaur2", 150, 200, 255}},
                                        {{"Squirtle1", 250, 150, 200}, {"Squirtle2", 20, 20, 90}}};
  nlohmann::json previews = nlohmann::json::object();
  for (std::size_t index = 0; index < 3; ++index) {
    nlohmann::json pages = nlohmann::json::object();
    for (const Colour& other : others[index]) {
      const std::string path = "/swatch/" + other.name + ".jpg";
      services.server.reply(
          path,
          test::Reply{200, test::solidJPEG(800, 600, other.red, other.green, other.blue), "image/jpeg"});
      const nlohmann::json page = {
          {"title", "File:" + other.name + ".jpg"},
          {"imageinfo", {{{"mime", "image/jpeg"}, {"url", services.server.url() + path}}}}};
      pages[other.name] = page;
      previews[other.name] = page;
    }
    const std::string phrase = searchQueries(colours[index].name, Topic::Pokemon).at(0);
    services.server.reply(test::commonsSearchTarget(phrase),
                          test::Reply{200, nlohmann::json{{"query", {{"pages", pages}}}}.dump()});
  }
  // Commons' answer for the previews: the files themselves.
  services.server.reply("/w/api.php",
                        test::Reply{200, nlohmann::json{{"query", {{"pages", previews}}}}.dump()});
  for (const auto& colour : colours) {
    test::writeFile(folder / "in/Pokemon" / ("QQW_Which one^^_" + colour.name + ".txt"));
    const std::string art = services.server.url() + "/art/" + colour.name + ".jpg";
    services.server.reply("/api/v2/pokemon/" + lower(colour.name),
                          test::Reply{200, R"({"sprites": {"front_default": ")" + art + "\"}}"});
    services.server.reply(
        "/art/" + colour.name + ".jpg",
        test::Reply{200, test::solidJPEG(800, 600, colour.red, colour.green, colour.blue), "image/jpeg"});
  }
  const test::ProgramRun run = test::runProgram({(folder / "in").string(), "review"},
                                                (folder / "out é").string() + "\nQuiz\nn\n", services);
  ASSERT_EQ(run.ExitCode, 0) << run.Transcript;
  const fs::path page = folder / "out é/REZA_Quiz review.html";
  ASSERT_TRUE(fs::exists(page)) << run.Transcript;

  const fs::path screenshot = folder / "screenshot.png";
  const std::string command =
      "timeout 120 " + chromium +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1"
      " --virtual-time-budget=5000"
      " --user-data-dir='" +
      (folder / "profile").string() + "' --window-size=1000,900 --screenshot='" + screenshot.string() +
      "' '" + fileURL(page) + "' > '" + (folder / "chromium.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << test::readFile(folder / "chromium.log");
  const auto shot = decodeAndFit(test::readFile(screenshot));
  ASSERT_TRUE(shot) << "no screenshot";

  // Each picture fills its box, 240 × 180 for the question's own and
  // 112 × 84 for a preview: its colour covers about that many pixels,
  // with room for JPEG's and the browser's rounding.
  const auto expectFilled = [&shot](const Colour& colour, int area) {
    int matching = 0;
    for (int y = 0; y < shot->Height; ++y) {
      for (int x = 0; x < shot->Width; ++x) {
        const std::vector<int> pixel = test::pixelAt(*shot, x, y);
        matching += std::abs(pixel[0] - colour.red) < 24 && std::abs(pixel[1] - colour.green) < 24 &&
                    std::abs(pixel[2] - colour.blue) < 24;
      }
    }
    EXPECT_GT(matching, area * 9 / 10) << colour.name;
    EXPECT_LT(matching, area * 11 / 10) << colour.name;
  };
  for (const Colour& colour : colours) expectFilled(colour, 240 * 180);
  for (const auto& list : others) {
    for (const Colour& other : list) expectFilled(other, 112 * 84);
  }
}
#endif

}  // namespace
}  // namespace vg
