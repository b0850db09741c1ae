#include "review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "decode.h"
#include "image_support.h"
#include "platform.h"
#include "run.h"
#include "save.h"
#include "support.h"
#include "text.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// Every tag of the page is one of the page's own, and none carries an
// event handler or a script address: whatever came from outside is text.
void expectOnlyOwnTags(const std::string& page) {
  static const std::regex tag(R"(<(/?)([!A-Za-z0-9]+)([^>]*)>)");
  static const std::set<std::string> own = {"!DOCTYPE", "html",   "head", "meta", "title", "style",
                                            "body",     "header", "h1",   "p",    "main",  "article",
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
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"<img src=x onerror=alert(1)>.txt", "&lt;img src=x onerror=alert(1)&gt;.txt"},
      {"Tom & \"Jerry\" 'n' co", "Tom &amp; &quot;Jerry&quot; &#39;n&#39; co"},
      {"Z\xC3\xBCrich \xE2\x80\x94 ok", "Z\xC3\xBCrich \xE2\x80\x94 ok"},
      {"bell\x07"
       "esc\x1B[2J",
       "bell\xEF\xBF\xBD"
       "esc\xEF\xBF\xBD[2J"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeHTML(c.text), c.escaped) << c.text;

  EXPECT_EQ(fileLink("REZA_Quiz \xC3\xA9t\xC3\xA9", "01 QQW_Who?^^_A#B&C%.jpg"),
            "REZA_Quiz%20%C3%A9t%C3%A9/01%20QQW_Who%3F%5E%5E_A%23B%26C%25.jpg");
  EXPECT_EQ(fileLink("a/b\\c", "x.jpg"), "a%2Fb%5Cc/x.jpg");

  ReviewCard hostile;
  hostile.Result = Outcome::Written;
  hostile.FileName = "QQW_<img src=x onerror=alert(1)>^^_x.jpg";
  hostile.Clue = "<script>alert(1)</script>";
  hostile.Answer = "\"><svg onload=alert(1)>";
  hostile.Source = "wikipedia: <b>";
  hostile.URL = "https://example.org/a b\"onmouseover=\"alert(1)<>";
  ReviewCard scriptAddress = hostile;
  scriptAddress.URL = "javascript:alert(1)";
  ReviewCard dataAddress = hostile;
  dataAddress.Result = Outcome::AlreadyThere;
  dataAddress.URL = " data:text/html,<script>alert(1)</script>";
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
  EXPECT_EQ(std::count(page.begin(), page.end(), '<'), std::count(page.begin(), page.end(), '>'));
}

// Percent-decoding of a link the page holds.
std::string decoded(const std::string& link) {
  std::string out;
  for (std::size_t at = 0; at < link.size(); ++at) {
    if (link[at] == '%' && at + 2 < link.size()) {
      out.push_back(static_cast<char>(std::stoi(link.substr(at + 1, 2), nullptr, 16)));
      at += 2;
    } else {
      out.push_back(link[at]);
    }
  }
  return out;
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

struct ReviewRun {
  int exitCode = -1;
  std::string transcript;
};

ReviewRun runWith(test::LocalServices& services, std::vector<std::string> arguments,
                  const std::string& answers) {
  std::istringstream in(answers);
  std::ostringstream out;
  RunEnvironment environment{DialogHost{}, [](std::chrono::milliseconds) {}, services.web,
                             services.addresses};
  const int exitCode = runVinegrid(arguments, in, out, environment);
  return {exitCode, out.str()};
}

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
  const ReviewRun plain =
      runWith(services, {(folder / "in/Pokemon").string()}, folder.text() + "\nQuiz\nn\n");
  EXPECT_EQ(plain.transcript.find("Review page"), std::string::npos);
  EXPECT_FALSE(fs::exists(page));
  fs::remove(folder / "REZA_Quiz/QQW_Which one^^_Pikachu.jpg");
  test::writeFile(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt");

  const ReviewRun run = runWith(services, {(folder / "in").string(), "--review", (folder / "songs").string()},
                                folder.text() + "\nQuiz\nn\na\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(
      run.transcript.ends_with("in the folder name, e.g.  REZA Capital Cities\n"
                               "Credits: " +
                               (folder / "REZA_Quiz credits.txt").string() + "\nReview page: " + page.string() +
                               "\n\nPress Enter to close..."))
      << run.transcript;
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
    EXPECT_TRUE(fs::is_regular_file(folder.path() / toPath(decoded(link)))) << link;
  }

  // A page that cannot be written is said so, and the run ends as before.
  fs::create_directories(folder / "elsewhere/REZA_Quiz review.html");
  test::writeFile(folder / "more/QQW_Who^^_Somebody.txt");
  const ReviewRun blocked = runWith(services, {(folder / "more").string(), "review"},
                                    (folder / "elsewhere").string() + "\nQuiz\nn\n");
  EXPECT_EQ(blocked.exitCode, 0);
  EXPECT_NE(blocked.transcript.find("\nReview page not written: rename " +
                                    (folder / "elsewhere/REZA_Quiz review.html.part").string() + " "),
            std::string::npos)
      << blocked.transcript;
  EXPECT_FALSE(fs::exists(folder / "elsewhere/REZA_Quiz review.html.part"));
}

#ifndef _WIN32
// A file URL for an absolute path.
std::string fileURL(const fs::path& path) { return "file://" + percentEncoded(path.string(), "/"); }

TEST(ReviewPage, ThumbnailsLoadInABrowser) {
  const std::string chromium = "chromium";
  ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
      << "chromium is not installed (scripts/setup.sh)";

  test::TempFolder folder;
  test::LocalServices services;
  const struct {
    std::string name;
    std::uint8_t red, green, blue;
  } colours[] = {{"Charmander", 220, 40, 30}, {"Bulbasaur", 40, 190, 70}, {"Squirtle", 40, 70, 220}};
  for (const auto& colour : colours) {
    test::writeFile(folder / "in/Pokemon" / ("QQW_Which one^^_" + colour.name + ".txt"));
    const std::string art = services.server.url() + "/art/" + colour.name + ".jpg";
    services.server.reply("/api/v2/pokemon/" + lower(colour.name),
                          test::Reply{200, R"({"sprites": {"front_default": ")" + art + "\"}}"});
    services.server.reply(
        "/art/" + colour.name + ".jpg",
        test::Reply{200, test::solidJPEG(800, 600, colour.red, colour.green, colour.blue), "image/jpeg"});
  }
  const ReviewRun run =
      runWith(services, {(folder / "in").string(), "review"}, (folder / "out é").string() + "\nQuiz\nn\n");
  ASSERT_EQ(run.exitCode, 0) << run.transcript;
  const fs::path page = folder / "out é/REZA_Quiz review.html";
  ASSERT_TRUE(fs::exists(page)) << run.transcript;

  const fs::path screenshot = folder / "screenshot.png";
  const std::string command =
      "timeout 120 " + chromium +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --hide-scrollbars --force-device-scale-factor=1"
      " --virtual-time-budget=5000"
      " --user-data-dir='" +
      (folder / "profile").string() + "' --window-size=1000,700 --screenshot='" + screenshot.string() +
      "' '" + fileURL(page) + "' > '" + (folder / "chromium.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << test::readFile(folder / "chromium.log");
  const auto shot = decodeAndFit(test::readFile(screenshot));
  ASSERT_TRUE(shot) << "no screenshot";

  // Each picture fills its 240 × 180 thumbnail: its colour covers about
  // that many pixels, with room for JPEG's and the browser's rounding.
  for (const auto& colour : colours) {
    int matching = 0;
    for (int y = 0; y < shot->Height; ++y) {
      for (int x = 0; x < shot->Width; ++x) {
        const std::vector<int> pixel = test::pixelAt(*shot, x, y);
        matching += std::abs(pixel[0] - colour.red) < 24 && std::abs(pixel[1] - colour.green) < 24 &&
                    std::abs(pixel[2] - colour.blue) < 24;
      }
    }
    EXPECT_GT(matching, 240 * 180 * 9 / 10) << colour.name;
    EXPECT_LT(matching, 240 * 180 * 11 / 10) << colour.name;
  }
}
#endif

}  // namespace
}  // namespace vg
