#include "run.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <array>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "decode.h"
#include "image_support.h"
#include "platform.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// Photos, already there, label cards and failed.
using Counts = std::array<int, 4>;

// The four totals a run printed last (their whole text is in the acceptance
// transcripts); -1 for a count not printed.
Counts totalsOf(const std::string& transcript) {
  Counts counts{-1, -1, -1, -1};
  const std::size_t finished = transcript.rfind("\nFinished\n");
  if (finished == std::string::npos) return counts;
  std::istringstream lines(transcript.substr(finished));
  const char* const labels[] = {"  photos ", "  already there ", "  label cards ", "  failed "};
  for (std::string line; std::getline(lines, line);) {
    for (std::size_t index = 0; index < 4; ++index) {
      if (line.starts_with(labels[index]))
        counts[index] = std::stoi(line.substr(std::string(labels[index]).size()));
    }
  }
  return counts;
}

const std::string closing = "\nPress Enter to close...";

// One run of the program with scripted answers, no dialogs, and image
// services that find nothing unless others are given.
struct ScriptedRun : test::ProgramRun {
  ScriptedRun(const std::vector<std::string>& arguments, const std::string& answers,
              test::LocalServices* services = nullptr)
      : ProgramRun(runProgram(arguments, answers, services != nullptr ? *services : nothingFound())) {}

  static test::LocalServices& nothingFound() {
    static test::LocalServices services;
    return services;
  }
};

// `count` questions "QQW_Question N^^_Answer N.txt" in `folder`.
void writeQuestions(const fs::path& folder, int count) {
  for (int n = 1; n <= count; ++n) {
    test::writeFile(folder /
                    ("QQW_Question " + std::to_string(n) + "^^_Answer " + std::to_string(n) + ".txt"));
  }
}

std::size_t filesIn(const fs::path& folder) {
  std::size_t files = 0;
  if (fs::exists(folder)) {
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  }
  return files;
}

// A page summary whose lead image is `picture`.
test::Reply summaryWithImage(const std::string& picture) {
  return test::Reply{200, R"({"type": "standard", "originalimage": {"source": ")" + picture + "\"}}"};
}

const std::string signInHint =
    "  A network that wants a sign-in first (hotel or venue Wi-Fi) or a filter\n"
    "  shows this: opening a web page in a browser first usually helps.\n";

TEST(RunFlow, AnnouncesEveryQuestionAndPrintsTotals) {
  test::TempFolder folder;
  const fs::path input = folder / "Capitals";
  test::writeFile(input / "QQW_Capital of France^^_Paris.txt");
  test::writeFile(input / "more/QQW_Capital of Italy^^_Rome.txt");
  test::writeFile(input / "QQW_Capital of Norway^^_Oslo.txt");
  test::writeFile(input / "readme.txt");
  const std::string location = (folder / "out").string();

  const ScriptedRun run({input.string()}, location + "\nCapital Cities\nn\n\n");
  const std::string output = (fs::path(location) / "REZA_Capital Cities").string();
  // The subfolder's question comes at the subfolder's place in the order.
  EXPECT_NE(
      run.Transcript.find("[Y/N]: \nFolder: " + input.string() +
                          "\n"
                          "  3 Vinegrid file(s)\n"
                          "  [1/3] Paris\n"
                          "           label-card  \u2192  QQW_Capital of France^^_Paris.jpg\n"
                          "  [2/3] Oslo\n"
                          "           label-card  \u2192  QQW_Capital of Norway^^_Oslo.jpg\n"
                          "  [3/3] Rome\n"
                          "           label-card  \u2192  QQW_Capital of Italy^^_Rome.jpg\n\nFinished\n"),
      std::string::npos)
      << run.Transcript;
  EXPECT_NE(run.Transcript.find("Output: " + output + "\n"), std::string::npos);
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 3, 0}));
  EXPECT_TRUE(run.Transcript.ends_with(closing));
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(fs::is_directory(output));
  EXPECT_EQ(run.pausesOf(pauseAfterQuestion), 3);
  EXPECT_EQ(run.UnreadAnswers, "");  // the final wait read the last line
}

TEST(RunFlow, SaysWhichCardsShowBoxes) {
  // Cards of Hindi and Khmer are drawn whole; Ethiopic has no font here,
  // and the run names the two questions whose cards show its boxes.
  test::TempFolder folder;
  for (const std::string answer :
       {"\u0928\u0908 \u0926\u093F\u0932\u094D\u0932\u0940", "\u17A2\u1784\u17D2\u1782\u179A",
        "\u12A0\u12F2\u1235 \u12A0\u1260\u1263", "Addis \u1200"}) {
    // Non-ASCII names go through the program's own UTF-8 paths, as on Windows.
    test::writeFile(folder.path() / toPath("in/QQW_City^^_" + answer + ".txt"));
  }
  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n");
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 4, 0}));
  EXPECT_TRUE(
      run.Transcript.contains("  failed          0\n"
                              "  cards of Addis \u1200 and \u12A0\u12F2\u1235 \u12A0\u1260\u1263 show "
                              "boxes: their scripts are not drawn\n\n"))
      << run.Transcript;
  test::writeFile(folder.path() / toPath("again/QQW_City^^_Addis \u1200.txt"));
  const ScriptedRun again({(folder / "again").string()}, folder.text() + "\nAgain\nn\n");
  EXPECT_TRUE(again.Transcript.contains("  card of Addis \u1200 shows boxes: its script is not drawn\n"))
      << again.Transcript;
}

TEST(RunFlow, PhotosAndLabelCardsFromTheServices) {
  test::TempFolder folder;
  test::writeFile(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt");
  test::writeFile(folder / "in/QQW_Who^^_Nobody Known.txt");
  test::LocalServices services;
  const std::string art = services.server.url() + "/art/25.jpg";
  services.server.reply("/api/v2/pokemon/pikachu",
                        test::Reply{200, R"({"sprites": {"front_default": ")" + art + "\"}}"});
  services.server.reply("/art/25.jpg", test::Reply{200, test::noiseJPEG(640, 480), "image/jpeg"});

  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n", &services);
  EXPECT_TRUE(
      run.Transcript.contains("  2 Vinegrid file(s)\n"
                              "  [1/2] Pikachu\n"
                              "           pokeapi: Pikachu  \u2192  QQW_Which one^^_Pikachu.jpg\n"
                              "  [2/2] Nobody Known\n"
                              "           label-card  \u2192  QQW_Who^^_Nobody Known.jpg\n"))
      << run.Transcript;
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{1, 0, 1, 0}));
  EXPECT_EQ(run.ExitCode, 0);
  const std::string photoFile = test::readFile(folder / "REZA_Quiz/QQW_Which one^^_Pikachu.jpg");
  const auto photo = decodeAndFit(photoFile);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->Width, 640);
  // Each picture credits its source in a comment.
  EXPECT_EQ(test::segment(photoFile, 0xFE), "pokeapi: Pikachu " + art);
  EXPECT_EQ(test::segment(test::readFile(folder / "REZA_Quiz/QQW_Who^^_Nobody Known.jpg"), 0xFE),
            "label-card");
  EXPECT_TRUE(fs::exists(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt.off"));

  // A second run finds both pictures there.
  test::writeFile(folder / "in/QQW_Who^^_Nobody Known.txt");
  test::writeFile(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt");
  const ScriptedRun again({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n", &services);
  EXPECT_NE(again.Transcript.find("  [1/2] Pikachu\n           already has an image\n"), std::string::npos);
  EXPECT_EQ(totalsOf(again.Transcript), (Counts{0, 2, 0, 0}));
  EXPECT_TRUE(fs::exists(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt"));  // not retired when skipped
}

TEST(RunFlow, QuestionsTheNetworkKeptFromAnAnswerWaitForTheNextRun) {
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_Landmark^^_Eiffel Tower.txt");
  test::writeFile(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt");
  test::writeFile(folder / "in/QQW_Who^^_Nobody Known.txt");
  // Wikipedia and Openverse (the local server) answer, 404 but for one
  // lead image; PokeAPI refuses connections; Commons takes them and never
  // completes a handshake.
  test::SilentHost commons;
  test::LocalServices services;
  services.addresses.PokeAPI = test::refusedAddress();
  services.addresses.Commons = commons.url();
  const std::chrono::milliseconds connectLimit(1000);
  services.web.ConnectTimeout = connectLimit;
  services.server.reply("/tower.jpg", test::Reply{200, test::noiseJPEG(640, 480), "image/jpeg"});
  services.server.reply(
      "/api/rest_v1/page/summary/Eiffel%20Tower",
      test::Reply{200, R"({"originalimage": {"source": ")" + services.server.url() + "/tower.jpg\"}}"});

  const auto start = std::chrono::steady_clock::now();
  const ScriptedRun run({(folder / "in").string(), "replace"}, folder.text() + "\nQuiz\nn\n", &services);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  const auto has = [&run](const std::string& text) { return run.Transcript.find(text) != std::string::npos; };
  EXPECT_TRUE(has("           wikipedia: Eiffel Tower  \u2192  QQW_Landmark^^_Eiffel Tower.jpg\n"))
      << run.Transcript;
  const std::string pokeAPIHost = services.addresses.PokeAPI.substr(8);
  const std::string commonsHost = commons.url().substr(8);
  EXPECT_TRUE(
      has("  [1/3] Pikachu\n           kept for the next run: " + pokeAPIHost + " could not be reached\n"))
      << run.Transcript;
  EXPECT_TRUE(
      has("] Nobody Known\n           kept for the next run: " + commonsHost + " did not answer in time\n"))
      << run.Transcript;
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{1, 0, 0, 2}));
  EXPECT_TRUE(
      has("  failed          2\n"
          "\n"
          "Network trouble: 2 question(s) were left as they were, for the next run.\n"
          "  First reason: " +
          pokeAPIHost +
          " could not be reached.\n"
          "  Check the connection and run again.\n"
          "\n"
          "Each question is now"))
      << run.Transcript;
  EXPECT_EQ(run.ExitCode, 0);
  // Only the question that got its photo gave up its source to `replace`;
  // no label card stands for the others.
  EXPECT_FALSE(fs::exists(folder / "in/QQW_Landmark^^_Eiffel Tower.txt"));
  EXPECT_TRUE(fs::exists(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt"));
  EXPECT_TRUE(fs::exists(folder / "in/QQW_Who^^_Nobody Known.txt"));
  std::size_t written = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "REZA_Quiz")) ++written;
  EXPECT_EQ(written, 1u);
  // The silent host was tried once and cost one connect limit; the second
  // question that needed it went on at once.
  EXPECT_EQ(commons.listener.connections(), 1u);
  EXPECT_LT(elapsed, connectLimit * 2);

  // A filter or a sign-in page in place of the services' answers: the run
  // says so, and what usually helps.
  test::LocalServices filtered;
  filtered.server.reply("/api/v2/pokemon/pikachu",
                        test::Reply{200, "<html>Sign in to the venue Wi-Fi</html>", "text/html"});
  const ScriptedRun again({(folder / "in/Pokemon").string()}, folder.text() + "\nQuiz\nn\n", &filtered);
  EXPECT_NE(again.Transcript.find("           kept for the next run: " + filtered.server.url().substr(8) +
                                  " sent a page that is not the service's answer\n"),
            std::string::npos)
      << again.Transcript;
  EXPECT_NE(
      again.Transcript.find("  Check the connection and run again.\n"
                            "  A network that wants a sign-in first (hotel or venue Wi-Fi) or a filter\n"
                            "  shows this: opening a web page in a browser first usually helps.\n"),
      std::string::npos)
      << again.Transcript;
  EXPECT_TRUE(fs::exists(folder / "in/Pokemon/QQW_Which one^^_Pikachu.txt"));
}

TEST(RunFlow, PagesInPlaceOfTheServicesAnswersKeepEveryQuestionAndItsFile) {
  const test::Reply blocked{403, "<html><h1>Blocked</h1></html>", "text/html"};
  const struct {
    std::string condition;
    std::function<void(test::LocalServices&)> setUp;
    std::string reason;  // after the host's name
    bool signIn;
  } cases[] = {
      {"a filter's 403 page for every request", [&](test::LocalServices& s) { s.server.replyToAll(blocked); },
       " sent a page that is not the service's answer (http 403)", true},
      {"a network that wants a sign-in first",
       [](test::LocalServices& s) {
         s.server.replyToAll({511, "<html>Sign in</html>", "text/html"});
       },
       " sent a page that is not the service's answer (http 511: the network wants a sign-in)", true},
      {"the picture host blocked with a page",
       [](test::LocalServices& s) {
         s.server.replyToAll(summaryWithImage(s.server.url() + "/upload/a.jpg"));
         s.server.reply("/upload/a.jpg", {200, "<html>Blocked</html>" + std::string(5000, ' '), "text/html"});
       },
       " sent a page that is not the service's answer", true},
      {"the picture host blocked with a 403",
       [&](test::LocalServices& s) {
         s.server.replyToAll(summaryWithImage(s.server.url() + "/upload/a.jpg"));
         s.server.reply("/upload/a.jpg", blocked);
       },
       " sent a page that is not the service's answer (http 403)", true},
      {"a wiki's rate limit in its own words",
       [](test::LocalServices& s) {
         s.server.reply("/w/api.php", {200, R"({"error": {"code": "ratelimited", "info": "Slow down."}})"});
         s.server.reply("/v1/images/", {200, R"({"results": []})"});
       },
       " asked to slow down (ratelimited)", false},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    writeQuestions(folder / "in", 3);
    test::LocalServices services;
    c.setUp(services);
    const ScriptedRun run({(folder / "in").string(), "replace"}, folder.text() + "\nQuiz\nn\n", &services);
    const std::string reason = services.server.url().substr(8) + c.reason;
    EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 0, 3})) << c.condition << '\n' << run.Transcript;
    EXPECT_TRUE(
        run.Transcript.contains("  [3/3] Answer 3\n           kept for the next run: " + reason + "\n"))
        << c.condition << '\n'
        << run.Transcript;
    EXPECT_TRUE(
        run.Transcript.contains("Network trouble: 3 question(s) were left as they were, for the next run.\n"
                                "  First reason: " +
                                reason + ".\n"))
        << c.condition;
    EXPECT_EQ(run.Transcript.contains(signInHint), c.signIn) << c.condition;
    // Nor does the run claim that the questions are pictures now.
    EXPECT_FALSE(run.Transcript.contains("Each question is now a .jpg")) << c.condition;
    // No card stands for an answer the services never gave, and `replace`
    // deleted nothing.
    EXPECT_EQ(filesIn(folder / "in"), 3u) << c.condition;
    EXPECT_EQ(filesIn(folder / "REZA_Quiz"), 0u) << c.condition;
  }
}

TEST(RunFlow, ALasting429CostsSecondsAndKeepsEveryQuestion) {
  using std::chrono::milliseconds;
  for (const std::string retryAfter : {"", "1"}) {
    test::TempFolder folder;
    writeQuestions(folder / "in", 10);
    // Wikipedia (with PokeAPI), Commons and Openverse each on its own host,
    // every one refusing every request.
    test::LocalServices services;
    test::TestServer commons, openverse;
    services.addresses.Commons = commons.url();
    services.addresses.Openverse = openverse.url();
    test::Reply slowDown{429, "Too many requests", "text/plain"};
    if (!retryAfter.empty()) slowDown.Headers = {{"Retry-After", retryAfter}};
    for (test::TestServer* server : {&services.server, &commons, &openverse}) server->replyToAll(slowDown);

    const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n", &services);
    EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 0, 10})) << run.Transcript;
    EXPECT_TRUE(run.Transcript.contains("  First reason: " + services.server.url().substr(8) +
                                        " asked to slow down (http 429).\n"));
    // Each host is asked once and repeated three times, then rests: the
    // run waits for nothing else than those repeats and the pause after
    // each question.
    for (const test::TestServer* server : {&services.server, &commons, &openverse}) {
      EXPECT_EQ(server->requests().size(), 1u + repeatsAfter429) << retryAfter;
    }
    const milliseconds wait = retryAfter.empty() ? milliseconds(waitAfter429) : milliseconds(1000);
    EXPECT_EQ(run.slept(), 3 * repeatsAfter429 * wait + 10 * pauseAfterQuestion) << retryAfter;
    EXPECT_EQ(filesIn(folder / "in"), 10u);
  }
}

TEST(RunFlow, OneSlowOrDroppedAnswerCostsNoOtherQuestion) {
  // The lead image of "Answer 5" is asked for and answered after the
  // exchange limit; every other summary at once.
  test::TempFolder folder;
  writeQuestions(folder / "in", 21);
  test::LocalServices services;
  services.web.Timeout = std::chrono::milliseconds(1000);
  services.server.replyToAll(summaryWithImage(services.server.url() + "/photo.jpg"));
  test::Reply late = summaryWithImage(services.server.url() + "/photo.jpg");
  late.Delay = std::chrono::milliseconds(2000);
  services.server.reply("/api/rest_v1/page/summary/Answer%205", late);
  services.server.reply("/photo.jpg", {200, test::noiseJPEG(640, 480), "image/jpeg"});
  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n", &services);
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{21, 0, 0, 0})) << run.Transcript;
  // The question whose summary was late found its photo under its next
  // title.
  EXPECT_TRUE(run.Transcript.contains("] Answer 5\n           wikipedia: ")) << run.Transcript;

  // The first request to the services closed without an answer.
  test::TempFolder other;
  writeQuestions(other / "in", 3);
  test::TestServer plain(test::TestServer::Kind::Http);
  test::DroppingFront front(plain);
  plain.replyToAll(summaryWithImage(plain.url() + "/photo.jpg"));
  plain.reply("/photo.jpg", {200, test::noiseJPEG(640, 480), "image/jpeg"});
  test::LocalServices dropping;
  dropping.addresses = {front.url(), front.url(), front.url(), front.url()};
  const ScriptedRun again({(other / "in").string()}, other.text() + "\nQuiz\nn\n", &dropping);
  EXPECT_EQ(totalsOf(again.Transcript), (Counts{3, 0, 0, 0})) << again.Transcript;
}

TEST(RunFlow, OneRefusedPictureOrBrokenAnswerCostsNoOtherQuestion) {
  // The lead image of "Answer 2" is refused once with 429, as a busy
  // picture host does now and then; the summary of "Answer 4" is JSON with
  // a stray word after it. Each question finds its photo under its next
  // title, and every later one as before.
  test::TempFolder folder;
  writeQuestions(folder / "in", 8);
  test::LocalServices services;
  services.server.replyToAll(summaryWithImage(services.server.url() + "/photo.jpg"));
  services.server.reply("/api/rest_v1/page/summary/Answer%202",
                        summaryWithImage(services.server.url() + "/refused.jpg"));
  services.server.reply("/refused.jpg", {429, "Too many requests", "text/plain"});
  services.server.reply("/api/rest_v1/page/summary/Answer%204", {200, R"({"type": "standard"} x)"});
  services.server.reply("/photo.jpg", {200, test::noiseJPEG(640, 480), "image/jpeg"});
  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n", &services);
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{8, 0, 0, 0})) << run.Transcript;
  for (const std::string answer : {"Answer 2", "Answer 4"}) {
    EXPECT_TRUE(run.Transcript.contains("] " + answer + "\n           wikipedia: " + answer + " photograph "))
        << run.Transcript;
  }
}

TEST(RunFlow, AProxyThatRefusesIsNamedAndEveryQuestionKept) {
  test::TempFolder folder;
  writeQuestions(folder / "in", 2);
  test::ConnectProxy proxy({}, 407);
  const test::ScopedVariable https("https_proxy", proxy.url());
  test::LocalServices services;
  // A name that does not resolve here: only the proxy could reach it.
  const std::string host = "services.vinegrid.test";
  services.addresses = {"https://" + host, "https://" + host, "https://" + host, "https://" + host};
  const ScriptedRun run({(folder / "in").string(), "replace"}, folder.text() + "\nQuiz\nn\n", &services);
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 0, 2})) << run.Transcript;
  EXPECT_TRUE(run.Transcript.contains("  First reason: the proxy refused to pass the request on to " + host +
                                      " (http 407: it wants a sign-in).\n" +
                                      "  Check the connection and run again.\n" + signInHint))
      << run.Transcript;
  // Asked once: the host rests after the proxy's refusal.
  EXPECT_EQ(proxy.targets(), std::vector<std::string>{host + ":443"});
  EXPECT_EQ(filesIn(folder / "in"), 2u);
}

TEST(RunFlow, SearchesThatFindNothingKeepOneConnectionPerHost) {
  test::TempFolder folder;
  for (const std::string city : {"Paris", "Rome", "Oslo"}) {
    test::writeFile(folder / "in/Capital cities" / ("QQW_Capital^^_" + city + ".txt"));
  }
  // Wikipedia (the local services' server) and Commons refuse everything
  // with 404 pages; some lookups are refused with 429 first, or always:
  // Rome, the last question, whose first title is always refused, is left
  // for the next run.
  // (The servers outlive the client, which lets its connections go.)
  test::TestServer commons, openverse;
  test::LocalServices services;
  services.addresses.Commons = commons.url();
  services.addresses.Openverse = openverse.url();
  services.server.replies("/api/rest_v1/page/summary/Eiffel%20Tower",
                          {test::Reply{429, "slow down", "text/plain"}, test::Reply{404, "{}"}});
  services.server.reply("/api/rest_v1/page/summary/Colosseum", test::Reply{429, "slow down", "text/plain"});
  commons.reply("/w/api.php", test::Reply{404, std::string(5000, '-'), "text/html"});
  openverse.replies("/v1/images/", {test::Reply{429, "{}"}, test::Reply{404, "{}"}});

  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n", &services);
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 2, 1})) << run.Transcript;
  EXPECT_TRUE(fs::exists(folder / "in/Capital cities/QQW_Capital^^_Rome.txt"));
  EXPECT_EQ(run.pausesOf(waitAfter429), 1 + 3 + 1);  // the client's, through the run's one sleep
  for (const test::TestServer* server : {&services.server, &commons, &openverse}) {
    EXPECT_GT(server->requests().size(), 5u);
    EXPECT_EQ(server->connections(), 1u);
  }
}

// Which songs each mode word copies, in song and mixed folders, is in the
// acceptance transcripts (songs-then-mixed, songs-mixed-word).
TEST(RunFlow, AModeWordChangesNothingForAFolderWithoutSongs) {
  test::TempFolder folder;
  test::writeFile(folder / "questions/QQW_Who^^_Brian.png");
  const ScriptedRun noSongs({(folder / "questions").string(), "artist"}, folder.text() + "\nQuiz\nn\n");
  EXPECT_NE(
      noSongs.Transcript.find((folder / "questions").string() + "\n  1 Vinegrid file(s)\n  [1/1] Brian\n"),
      std::string::npos)
      << noSongs.Transcript;
  EXPECT_EQ(noSongs.Transcript.find("audio file(s)"), std::string::npos);
  EXPECT_EQ(noSongs.ExitCode, 0);
}

TEST(RunFlow, AnUnexpectedFailureIsShownAndWaitedOn) {
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_Who^^_Nobody.txt");
  test::LocalServices services;
  for (const bool standard : {true, false}) {
    // The pause after the first question fails as nothing in the run should.
    const auto failing = [standard](std::chrono::milliseconds duration) {
      if (duration != pauseAfterQuestion) return;
      if (standard) throw std::runtime_error("the clock broke");
      throw 42;
    };
    const test::ProgramRun run =
        test::runProgram({(folder / "in").string()},
                         folder.text() + (standard ? "\nQuiz\nn\n\nnot read\n" : "\nQuiz 2\nn\n\nnot read\n"),
                         services.web, services.addresses, failing);
    EXPECT_EQ(run.ExitCode, 1);
    const std::string line = standard ? "the clock broke" : "unknown";
    EXPECT_TRUE(
        run.Transcript.ends_with("label-card  \u2192  QQW_Who^^_Nobody.jpg\n"
                                 "Unexpected error: " +
                                 line + "\n" + closing))
        << run.Transcript;
    EXPECT_EQ(run.UnreadAnswers, "not read\n");  // the wait read one line
    test::writeFile(folder / "in/QQW_Who^^_Nobody.txt");
  }
}

#ifndef _WIN32
TEST(RunFlow, HostileNamesAreShownHarmlessAndFoldersGet0755) {
  test::TempFolder folder;
  const std::string name = "QQW_x^^_\x1B]0;owned\x07Oslo\x1B[2J.txt";
  test::writeFile(folder / "in\x1B[H" / name);
  const mode_t previous = ::umask(002);
  const ScriptedRun run({(folder / "in\x1B[H").string()}, (folder / "a/b").string() + "\nQuiz\nn\n");
  ::umask(previous);
  EXPECT_EQ(run.Transcript.find_first_of("\x1B\x07"), std::string::npos) << run.Transcript;
  EXPECT_NE(run.Transcript.find("in\uFFFD[H\n"), std::string::npos);
  EXPECT_NE(
      run.Transcript.find("  [1/1] \uFFFD]0;owned\uFFFDOslo\uFFFD[2J\n"
                          "           label-card  \u2192  QQW_x^^_\uFFFD]0;owned\uFFFDOslo\uFFFD[2J.jpg\n"),
      std::string::npos)
      << run.Transcript;
  // On disk the names keep their bytes.
  EXPECT_TRUE(fs::exists(folder / "a/b/REZA_Quiz/QQW_x^^_\x1B]0;owned\x07Oslo\x1B[2J.jpg"));
  for (const std::string made : {"a", "a/b", "a/b/REZA_Quiz"}) {
    EXPECT_EQ(fs::status(folder / made).permissions(), fs::perms(0755)) << made;
  }
}
#endif

TEST(RunFlow, OutputNameTakenAsAFileIsRefused) {
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_a^^_b.txt");
  test::writeFile(folder / "REZA_x", "not a folder");
  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nx\n");
  EXPECT_NE(run.Transcript.find("Could not create: " + (folder / "REZA_x").string() + " "), std::string::npos)
      << run.Transcript;
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(test::readFile(folder / "REZA_x"), "not a folder");
}

TEST(RunFlow, AWordWithAValueItCannotTakeEndsTheRunBeforeAnythingIsWritten) {
  const struct {
    std::string word, reason;
  } cases[] = {
      {"clip=4", "a clip is a whole number of seconds from 5 to 120, as in clip=30"},
      {"lang=nl_BE",
       "a language is a Wikipedia language code of two or three letters, as in lang=nl, lang=de or "
       "lang=zh-yue"},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    test::writeFile(folder / "in/QQW_a^^_b.txt");
    const ScriptedRun run({(folder / "in").string(), c.word}, folder.text() + "\nx\nn\n");
    EXPECT_TRUE(run.Transcript.ends_with("\nNot understood: " + c.word + ": " + c.reason + "\n" + closing))
        << run.Transcript;
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_FALSE(fs::exists(folder / "REZA_x"));
    EXPECT_TRUE(fs::exists(folder / "in/QQW_a^^_b.txt"));
  }
}

TEST(RunFlow, FoldersWithoutQuestionsCountNothing) {
  test::TempFolder folder;
  fs::create_directories(folder / "empty");
  test::writeFile(folder / "other/notes.txt");
  const std::string empty = (folder / "empty").string();
  const std::string other = (folder / "other").string();
  const ScriptedRun run({empty, other}, folder.text() + "\nQuiz\n\n");
  const std::string none = "  0 Vinegrid file(s)\n  No QQW_ files and no songs found in this folder.\n";
  EXPECT_TRUE(run.Transcript.contains("\nFolder: " + empty + "\n" + none + "\nFolder: " + other + "\n" +
                                      none + "\nFinished\n"))
      << run.Transcript;
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 0, 0}));
  EXPECT_TRUE(run.Transcript.ends_with(closing));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.pausesOf(pauseAfterQuestion), 0);
}

// The first letters of the answers announced as [1/n] to [n/n].
std::string announcedOrder(const std::string& transcript, int total) {
  std::string order;
  for (int position = 1; position <= total; ++position) {
    const std::string marker = "  [" + std::to_string(position) + "/" + std::to_string(total) + "] ";
    const auto at = transcript.find(marker);
    if (at == std::string::npos) return "missing " + marker;
    order += transcript[at + marker.size()];
  }
  return order;
}

TEST(RunFlow, NumberingShufflesTheQuestions) {
  test::TempFolder folder;
  // Picture sources are never retired, so every run finds all eight.
  for (char letter = 'a'; letter <= 'h'; ++letter) {
    test::writeFile(folder / "in" / (std::string("QQW_x^^_") + letter + ".png"));
  }
  std::set<std::string> orders;
  for (const std::string answer : {"Y", "yes", "Yes please", "y", "YES"}) {
    const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\n" + answer + "\n");
    std::string order = announcedOrder(run.Transcript, 8);
    std::string sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "abcdefgh") << run.Transcript;
    orders.insert(order);
  }
  // Five runs of 8! orders all alike would mean the order does not change.
  EXPECT_GT(orders.size(), 1u);
  bool numberedName = false;
  for (const auto& entry : fs::directory_iterator(folder / "REZA_Quiz")) {
    numberedName = numberedName || entry.path().filename().string().starts_with("01 QQW_x^^_");
  }
  EXPECT_TRUE(numberedName);

  for (const std::string answer : {"", "n", "no", " x"}) {
    const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\n" + answer + "\n");
    EXPECT_EQ(announcedOrder(run.Transcript, 8), "abcdefgh") << answer;
  }
}

TEST(RunFlow, NumberedRunsIntoOneFolderMakeOneRound) {
  test::TempFolder folder;
  for (const std::string answer : {"Alpha", "Beta", "Gamma", "Delta"}) {
    test::writeFile(folder / ("in/QQW_Which^^_" + answer + ".txt"));
  }
  // The first run finds photos for two answers; the network keeps the
  // other two (a server error), which the second run finds.
  test::LocalServices services;
  const test::Reply photo = summaryWithImage(services.server.url() + "/photo.jpg");
  services.server.reply("/photo.jpg", {200, test::noiseJPEG(640, 480), "image/jpeg"});
  services.server.reply("/api/rest_v1/page/summary/Alpha", photo);
  services.server.reply("/api/rest_v1/page/summary/Beta", photo);
  for (const std::string kept : {"Gamma", "Delta"}) {
    services.server.reply("/api/rest_v1/page/summary/" + kept, {503, "busy", "text/plain"});
  }
  const ScriptedRun first({(folder / "in").string()}, folder.text() + "\nQuiz\ny\n", &services);
  EXPECT_EQ(totalsOf(first.Transcript), (Counts{2, 0, 0, 2})) << first.Transcript;
  for (const std::string kept : {"Gamma", "Delta"}) {
    services.server.reply("/api/rest_v1/page/summary/" + kept, photo);
  }
  const ScriptedRun second({(folder / "in").string()}, folder.text() + "\nQuiz\ny\n", &services);
  EXPECT_EQ(totalsOf(second.Transcript), (Counts{2, 0, 0, 0})) << second.Transcript;

  std::set<std::string> numbers, answers;
  for (const auto& entry : fs::directory_iterator(folder / "REZA_Quiz")) {
    const std::string name = entry.path().filename().string();
    numbers.insert(name.substr(0, 2));
    answers.insert(name.substr(3));
  }
  EXPECT_EQ(numbers, (std::set<std::string>{"01", "02", "03", "04"}));
  EXPECT_EQ(answers.size(), 4u);
}

// A folder of the host's own pictures that is also the output folder: no
// picture is written over, whatever its size, with refresh or without.
TEST(RunFlow, TheHostsOwnPicturesAreNeverWrittenOverNorTwinned) {
  test::TempFolder folder;
  const fs::path art = folder / "REZA_Art";
  const std::string painting = test::solidJPEG(2000, 1500, 90, 60, 30, {.quality = 100});
  // Pictures of every extension a question may have: a photo of the
  // answer written beside one as a .jpg would be a second question that
  // gives the first one's answer away.
  const std::vector<std::pair<std::string, std::string>> pictures{
      {"QQW_Who painted this^^_Monet.jpg", painting},
      {"QQW_Small^^_Tiny.jpg", painting.substr(0, 3000)},  // 4,000 bytes or less
      {"QQW_Who sculpted this^^_Rodin.png", std::string(5000, 'p')},
      {"QQW_Which bridge^^_Tower Bridge.jpeg", painting},
      {"QQW_Which tower^^_Eiffel.JPG", painting},
  };
  for (const auto& [name, content] : pictures) test::writeFile(art / name, content);
  test::writeFile(art / "QQW_Capital of France^^_Paris.txt");
  // The services have a photo for every answer.
  test::LocalServices services;
  services.server.replyToAll(summaryWithImage(services.server.url() + "/photo.jpg"));
  services.server.reply("/photo.jpg", {200, test::noiseJPEG(640, 480), "image/jpeg"});
  // The second run, with refresh, finds the first run's photo of Paris in
  // the folder too: one more picture of the host's own.
  std::size_t ownPictures = pictures.size();
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"refresh"}}) {
    std::vector<std::string> arguments = words;
    arguments.push_back(art.string());
    const ScriptedRun run(arguments, folder.text() + "\nArt\nn\n\n", &services);
    for (const auto& [name, content] : pictures) EXPECT_EQ(test::readFile(art / name), content) << name;
    const std::string own = "\n           already has an image: the question's own picture\n";
    EXPECT_TRUE(run.Transcript.contains("] Tiny" + own)) << run.Transcript;
    for (const std::string answer : {"Monet", "Rodin", "Tower Bridge", "Eiffel"}) {
      EXPECT_TRUE(run.Transcript.contains("] " + answer + own)) << answer << '\n' << run.Transcript;
    }
    EXPECT_EQ(totalsOf(run.Transcript), (Counts{static_cast<int>(pictures.size() + 1 - ownPictures),
                                                static_cast<int>(ownPictures), 0, 0}));
    // The pictures, Paris's photo and its retired text file: nothing else.
    EXPECT_EQ(filesIn(art), pictures.size() + 2);
    ownPictures = pictures.size() + 1;
  }
}

TEST(RunFlow, TwoQuestionsOfOnePictureNameAreNeverTakenForEachOther) {
  // Names that differ in case alone are one file on a Windows disk;
  // answers of punctuation alone (possible in POSIX file names) are all
  // "Unknown".
  test::TempFolder folder;
  test::writeFile(folder / "in/a/QQW_Capital^^_Paris.txt");
  test::writeFile(folder / "in/b/QQW_capital^^_paris.txt");
#ifndef _WIN32
  test::writeFile(folder / "in/c/QQW_A^^_***.txt");
  test::writeFile(folder / "in/c/QQW_A^^_?.txt");
#endif
  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n");
  const auto refused = [&](const std::string& second, const std::string& first, const std::string& picture) {
    EXPECT_TRUE(run.Transcript.contains("] " + second + "\n           not written: its picture " + picture +
                                        " would overwrite that of " + (folder / first).string() +
                                        "; give one of them another clue or answer\n"))
        << run.Transcript;
  };
  // The second of each pair fails and keeps its file for the host to
  // rename; the first has its card.
  refused("paris", "in/a/QQW_Capital^^_Paris.txt", "QQW_capital^^_paris.jpg");
  EXPECT_TRUE(fs::exists(folder / "in/b/QQW_capital^^_paris.txt"));
#ifndef _WIN32
  refused("?", "in/c/QQW_A^^_***.txt", "QQW_A^^_Unknown.jpg");
  EXPECT_TRUE(fs::exists(folder / "in/c/QQW_A^^_?.txt"));
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 2, 2}));
#else
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 1, 1}));
#endif

  // The same folder named twice: its question met again is the same
  // question, whose picture is there now.
  test::writeFile(folder / "Twice/QQW_q^^_Pic.png", "the host's picture, to be replaced");
  const ScriptedRun twice({(folder / "Twice").string(), (folder / "Twice").string() + "/"},
                          folder.text() + "\nTwice\nn\n");
  EXPECT_TRUE(twice.Transcript.contains("] Pic\n           already has an image\n")) << twice.Transcript;
  EXPECT_EQ(totalsOf(twice.Transcript), (Counts{0, 1, 1, 0})) << twice.Transcript;
}

// The numbers of a round have one width, so that its files sort in its
// order: "100" never comes between "10" and "11".
TEST(RunFlow, ARoundPast99IsNumberedInOneWidth) {
  test::TempFolder folder;
  // Two folders that make one round of 100 in one run: counted before the
  // first is numbered.
  writeQuestions(folder / "in/a", 60);
  for (int n = 1; n <= 40; ++n)
    test::writeFile(folder / ("in/b/QQW_Other " + std::to_string(n) + "^^_B.txt"));
  const ScriptedRun run({(folder / "in/a").string(), (folder / "in/b").string()},
                        folder.text() + "\nQuiz\ny\n");
  EXPECT_EQ(totalsOf(run.Transcript), (Counts{0, 0, 100, 0}));
  EXPECT_FALSE(run.Transcript.contains("renamed")) << run.Transcript;
  std::set<std::string> numbers;
  for (const auto& entry : fs::directory_iterator(folder / "REZA_Quiz")) {
    const std::string name = entry.path().filename().string();
    numbers.insert(name.substr(0, name.find(' ')));
  }
  EXPECT_EQ(numbers.size(), 100u);
  EXPECT_EQ(*numbers.begin(), "001");
  EXPECT_EQ(*numbers.rbegin(), "100");

  // A later run whose questions make a round of 98 pass 99: the files
  // there are renamed first, a question whose picture is there finds it,
  // and a file whose wider name is taken keeps its own.
  test::TempFolder later;
  const fs::path out = later / "REZA_Quiz";
  for (int n = 1; n <= 97; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d QQW_Old^^_%d.jpg", n, n);
    test::writeFile(out / name);
  }
  const std::string picture = test::noiseJPEG(640, 480);
  test::writeFile(out / "98 QQW_Which^^_Held.jpg", picture);
  test::writeFile(out / "005 QQW_Old^^_5.jpg", "a copy made by hand");
  test::writeFile(later / "in/QQW_Which^^_Held.txt");
  writeQuestions(later / "in", 2);
  const ScriptedRun again({(later / "in").string()}, later.text() + "\nQuiz\ny\n");
  EXPECT_TRUE(
      again.Transcript.contains("  not renamed: 05 QQW_Old^^_5.jpg (005 QQW_Old^^_5.jpg is there)\n"
                                "  A round of 100 questions: 97 numbered file(s) renamed to 3-digit "
                                "numbers\n"))
      << again.Transcript;
  EXPECT_TRUE(again.Transcript.contains("] Held\n           already has an image\n")) << again.Transcript;
  EXPECT_EQ(totalsOf(again.Transcript), (Counts{0, 1, 2, 0})) << again.Transcript;
  EXPECT_EQ(test::readFile(out / "098 QQW_Which^^_Held.jpg"), picture);
  EXPECT_EQ(test::readFile(out / "005 QQW_Old^^_5.jpg"), "a copy made by hand");
  EXPECT_TRUE(fs::exists(out / "05 QQW_Old^^_5.jpg"));
  EXPECT_TRUE(fs::exists(out / "097 QQW_Old^^_97.jpg"));
  EXPECT_EQ(filesIn(out), 101u);

  // Songs that make the round pass 99 after the run's questions: the
  // questions' files are renamed, and the review page follows them.
  test::TempFolder mixed;
  writeQuestions(mixed / "questions", 98);
  for (const std::string title : {"Hello", "Skyfall"})
    test::writeFile(mixed / ("songs/Adele - " + title + ".mp3"), test::songBytes(5000));
  const ScriptedRun songs({(mixed / "questions").string(), (mixed / "songs").string(), "song", "review"},
                          mixed.text() + "\nQuiz\ny\n");
  EXPECT_TRUE(
      songs.Transcript.contains("  A round of 100 questions: 98 numbered file(s) renamed to 3-digit "
                                "numbers\n"))
      << songs.Transcript;
  const std::string html = test::readFile(mixed / "REZA_Quiz review.html");
  EXPECT_TRUE(html.contains("REZA_Quiz/001%20QQW_")) << html.substr(0, 2000);
  EXPECT_FALSE(html.contains("REZA_Quiz/01%20QQW_"));
}

TEST(RunFlow, AQuestionNameOfTheLongestKindGetsItsPicture) {
  test::TempFolder folder;
  const std::string name = "QQW_" + std::string(239, 'C') + "^^_Paris";  // 251 bytes, 255 with ".jpg"
  test::writeFile(folder / ("in/" + name + ".txt"));
  const ScriptedRun run({(folder / "in").string()}, folder.text() + "\nQuiz\nn\n");
  EXPECT_TRUE(run.Transcript.contains("           label-card  \u2192  " + name + ".jpg\n")) << run.Transcript;
  EXPECT_TRUE(decodeAndFit(test::readFile(folder / ("REZA_Quiz/" + name + ".jpg"))));
}

// An output folder inside the input folder holds earlier runs' pictures,
// which are no new questions: numbered runs do not multiply them.
TEST(RunFlow, AnOutputFolderInsideTheInputIsNotScanned) {
  test::TempFolder folder;
  const fs::path input = folder / "in";
  for (const std::string answer : {"Paris", "Rome", "Oslo", "Bern"}) {
    test::writeFile(input / ("QQW_Capital^^_" + answer + ".png"));
  }
  for (int round = 0; round < 2; ++round) {
    const ScriptedRun run({input.string()}, input.string() + "\nQuiz\ny\n\n");
    EXPECT_NE(run.Transcript.find("  4 Vinegrid file(s)\n"), std::string::npos) << run.Transcript;
  }
  // Each run numbers its four anew; none of the first run's became a question.
  EXPECT_LE(std::distance(fs::directory_iterator(input / "REZA_Quiz"), fs::directory_iterator()), 8);
}

TEST(RunFlow, SecondFolderAndSkippedFileContinueTheRun) {
  test::TempFolder folder;
  test::writeFile(folder / "one/QQW_x^^_A.txt");
  test::writeFile(folder / "two/QQW_x^^_B.jpg");
  test::writeFile(folder / "file.txt");
  const ScriptedRun run(
      {(folder / "one").string(), (folder / "file.txt").string(), (folder / "two").string()},
      folder.text() + "\nReza Quiz\n");
  EXPECT_NE(run.Transcript.find("Not a folder (skipped): " + (folder / "file.txt").string() + "\n"),
            std::string::npos);
  EXPECT_NE(run.Transcript.find("Output: " + (folder / "Reza Quiz").string() + "\n"), std::string::npos);
  EXPECT_NE(run.Transcript.find("  1 Vinegrid file(s)\n  [1/1] A\n"), std::string::npos);
  EXPECT_NE(run.Transcript.find("  1 Vinegrid file(s)\n  [1/1] B\n"), std::string::npos);
  EXPECT_EQ(run.ExitCode, 0);
}

}  // namespace
}  // namespace vg
