#include "browser_choice.h"

#include "choice_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "decode.h"
#include "image_support.h"
#include "picture_record.h"
#include "platform.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// Every file under `folder` with its size.
std::vector<std::string> filesOf(const fs::path& folder) {
  // Sorted because a directory is read in no fixed order. Two lists are equal when no file was
  // added, removed or changed in size.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files.push_back(entry.path().string() + " " +
                    std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A small PNG whose header says 20000 × 20000 pixels.
std::string pngBomb() {
  // Sixteen by sixteen grey pixels of one byte each, so the file itself stays tiny.
  const test::PngImage small{16, 16, 0, 8, false, std::vector<std::uint8_t>(16u * 16u, 0)};
  std::string png = test::encodePNG(small);
  // The signature takes 8 bytes and the chunk's length and type 4 each, so the width is at 16 and
  // the height at 20. 20000 is 78 × 256 + 32, which gives the bytes 0, 0, 78, 32.
  for (const std::size_t at : {16u, 20u}) {  // IHDR's width and height, big-endian
    png[at] = 0, png[at + 1] = 0, png[at + 2] = static_cast<char>(20000 >> 8),
    png[at + 3] = static_cast<char>(20000 & 255);
  }
  // The header's checksum covers the changed bytes. Without a new one the file could be refused as
  // damaged, and the test would say nothing about its size.
  test::fixChunkChecksum(png, 8);
  return png;
}

// The choice running with its page served, on a thread of its own, its
// console fed by the test.
struct RunningChoice {
  // The order of the members counts: `in` reads from `feed`, and `console` holds `in` and `said`,
  // so each must be made before the one that uses it.
  test::LineFeed feed;
  std::istream in{&feed};
  std::ostringstream said;
  Console console{in, said};
  // Carries the address from the choice's thread to the test. It can be set only once, so each
  // RunningChoice serves a single start.
  std::promise<std::string> served;
  // Written by the choice's thread, so it may be read only after the join.
  bool endedByLine = false;
  std::thread thread;
  std::string host;
  std::string secret;
  int port = 0;
  const Tally totals{};

  void start(RunContext& context, const std::string& out, std::vector<Entry>& round) {
    // The thread holds references to the context, the folder's path and the round. The tests
    // declare these before the RunningChoice, so that its destructor joins the thread while they
    // still exist.
    thread = std::thread([this, &context, &out, &round] {
      ChoiceSession session{console, context, out, "REZA_Quiz", round, totals};
      endedByLine =
          chooseInBrowser(session, {}, [this](const std::string& address) { served.set_value(address); });
    });
    // Waits until the page is served, so requests can be sent as soon as start() returns.
    const std::string address = served.get_future().get();
    const std::string start = "http://127.0.0.1:";
    port = std::stoi(address.substr(start.size()));
    host = "127.0.0.1:" + std::to_string(port);
    secret = address.substr(address.find("?t=") + 3);
  }
  ~RunningChoice() {
    // Ending the input lets the choice finish, so that the join returns. It happens here because
    // an early ASSERT leaves the test with the thread still running, and destroying a thread that
    // is not joined ends the program.
    feed.close();
    if (thread.joinable()) thread.join();
  }
};

TEST(BrowserChoice, TheDoorHoldsAndThePageChangesThroughTheConsolesPath) {
  test::TempFolder folder;
  const std::string out = (folder / "REZA_Quiz").string();
  test::writeFile(folder / "REZA_Quiz/QQW_Capital^^_Paris.jpg", test::solidJPEG(800, 600, 200, 30, 30));
  std::vector<Entry> round{{.FileName = "QQW_Capital^^_Paris.jpg",
                            .Clue = "Capital",
                            .Answer = "Paris",
                            .Result = Outcome::Written,
                            .Picture = {.Source = "commons: Paris", .URL = "https://example.org/paris.jpg"}}};
  test::LocalServices services;
  RunContext context = services.context();
  RunningChoice choice;
  choice.start(context, out, round);
  httplib::Client client("127.0.0.1", choice.port);
  const std::string origin = "http://" + choice.host;
  // What the page's own requests carry. Most refused cases below spoil exactly one of these
  // headers, so the refusal can be laid to that header alone.
  const httplib::Headers fromPage{{"Host", choice.host},
                                  {std::string(secretHeader), choice.secret},
                                  {"Origin", origin},
                                  {"Sec-Fetch-Site", "same-origin"}};
  const auto headersWith = [&fromPage](const std::string& name, const std::string& value) {
    // The old value is erased first because the headers may hold a name more than once. An empty
    // value leaves the header out, which is why the case of an empty Host passes a space.
    httplib::Headers headers = fromPage;
    headers.erase(name);
    if (!value.empty()) headers.emplace(name, value);
    return headers;
  };
  // A valid change: the same body is accepted further down with the right headers, so it cannot be
  // the cause of a refusal.
  const std::string change = R"({"question": 1, "line": "card"})";
  // Taken before the first request, to show afterwards that the refused ones left nothing on disk.
  const std::vector<std::string> before = filesOf(folder.path());

  // 403 is for a wrong sender, 405 for the method, 413 for size, 415 for the kind of file, 404 for
  // a picture not named by its number, and 400 for a change that names a path.
  const struct {
    const char* what;
    std::string method, path;
    httplib::Headers headers;
    std::string body;
    int status;
  } refused[] = {
      {"a rebound name", "POST", "/change",
       headersWith("Host", "evil.example:" + std::to_string(choice.port)), change, 403},
      {"an empty Host", "POST", "/change", headersWith("Host", " "), change, 403},
      {"an octal address", "POST", "/change",
       headersWith("Host", "0177.0.0.1:" + std::to_string(choice.port)), change, 403},
      {"a prefixed name", "POST", "/change",
       headersWith("Host", "127.0.0.1.evil.example:" + std::to_string(choice.port)), change, 403},
      {"no secret", "POST", "/change", headersWith(std::string(secretHeader), ""), change, 403},
      {"a wrong secret", "POST", "/change", headersWith(std::string(secretHeader), std::string(64, '0')),
       change, 403},
      {"the secret in a cookie", "POST", "/change",
       [&] {
         // The secret itself is right here but comes as a cookie, which a browser adds by itself
         // to requests other sites start. It counts only in its own header.
         httplib::Headers headers = headersWith(std::string(secretHeader), "");
         headers.emplace("Cookie", std::string(secretHeader) + "=" + choice.secret);
         return headers;
       }(),
       change, 403},
      {"the secret in the query", "POST", "/change?t=" + choice.secret,
       headersWith(std::string(secretHeader), ""), change, 403},
      {"a foreign origin", "POST", "/change", headersWith("Origin", "http://evil.example"), change, 403},
      {"Origin: null", "POST", "/change", headersWith("Origin", "null"), change, 403},
      {"cross-site", "POST", "/change", headersWith("Sec-Fetch-Site", "cross-site"), change, 403},
      {"OPTIONS", "OPTIONS", "/change", fromPage, "", 405},
      {"26 MB", "POST", "/upload?question=1&name=big.jpg", fromPage, std::string(26u * 1024 * 1024, 'x'),
       413},
      {"a text named .jpg", "POST", "/upload?question=1&name=notes.jpg", fromPage, "Shopping list\n", 415},
      {"a path for a picture", "GET", "/picture/..%2F..%2Fetc%2Fpasswd", fromPage, "", 404},
      {"dots for a picture", "GET", "/picture/1/../../QQW_Capital^^_Paris.jpg", fromPage, "", 404},
      {"a preview by path", "GET", "/preview/1/../x", fromPage, "", 404},
      {"a file by path", "POST", "/change", fromPage, R"({"question": 1, "line": "/etc/passwd"})", 400},
  };
  for (const auto& c : refused) {
    httplib::Result answer = c.method == "GET" ? client.Get(c.path, c.headers)
                             : c.method == "OPTIONS"
                                 ? client.Options(c.path, c.headers)
                                 : client.Post(c.path, c.headers, c.body, "application/json");
    // Stops the test when no answer came, since the checks below read it.
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    // Without this header a browser does not let a page of another origin read the answer.
    EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin")) << c.what;
  }
  // A PNG of a few bytes that says it has 400 million pixels is refused before it is decoded.
  const std::string bomb = pngBomb();
  httplib::Result bombed =
      client.Post("/upload?question=1&name=bomb.png", fromPage, bomb, "application/octet-stream");
  ASSERT_TRUE(bombed);
  // This refusal comes in the answer's JSON, with "ok" false, and not as one of the statuses
  // above.
  EXPECT_FALSE(nlohmann::json::parse(bombed->body)["ok"].get<bool>()) << bombed->body;
  EXPECT_EQ(filesOf(folder.path()), before);
  EXPECT_EQ(round.front().Picture.Source, "commons: Paris");

  // The page itself, its picture, then a change and a picture of the host's own.
  httplib::Result page = client.Get("/?t=" + choice.secret, headersWith(std::string(secretHeader), ""));
  // Opening an address in a browser sends no header of the page's own, so for the page itself the
  // secret in the query is enough. The same query was refused for a change.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("data-number=\"1\""), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  httplib::Result picture = client.Get("/picture/1", fromPage);
  ASSERT_TRUE(picture);
  // The picture is served byte for byte as it lies in the output folder.
  EXPECT_EQ(picture->body, test::readFile(folder / "REZA_Quiz/QQW_Capital^^_Paris.jpg"));
  httplib::Result card = client.Post("/change", fromPage, change, "application/json");
  ASSERT_TRUE(card);
  const nlohmann::json carded = nlohmann::json::parse(card->body);
  EXPECT_TRUE(carded["ok"].get<bool>()) << card->body;
  // The answer brings the question's new row, so the page can show the change without loading
  // again.
  EXPECT_NE(carded["row"].get<std::string>().find("label card"), std::string::npos);
  EXPECT_TRUE(round.front().Picture.isCard());
  // Colour type 2 has three bytes for each pixel, hence 300 × 400 × 3.
  const test::PngImage mine{400, 300, 2, 8, false, std::vector<std::uint8_t>(300u * 400u * 3, 90)};
  httplib::Result own = client.Post("/upload?question=1&name=" + std::string("my%20photo.png"), fromPage,
                                    test::encodePNG(mine), "application/octet-stream");
  ASSERT_TRUE(own);
  EXPECT_TRUE(nlohmann::json::parse(own->body)["ok"].get<bool>()) << own->body;
  // The name came as "my%20photo.png" in the address and is recorded decoded.
  EXPECT_EQ(round.front().Picture.Source, "own picture: my photo.png");
  EXPECT_TRUE(fs::exists(fs::path(out + " review.html")));

  // The page's request that waits for the end hears it, as the page does.
  auto waiting = std::async(std::launch::async, [&choice, &fromPage] {
    // A client of its own, because this request stays open until the round ends while the other
    // client sends /done. The long timeout keeps the wait from being cut off.
    httplib::Client watcher("127.0.0.1", choice.port);
    watcher.set_read_timeout(std::chrono::seconds(60));
    httplib::Result answer = watcher.Get("/wait", fromPage);
    // A lost answer becomes a text, so the comparison below shows it.
    return answer ? answer->body : std::string("no answer");
  });
  httplib::Result done = client.Post("/done", fromPage, "{}", "application/json");
  ASSERT_TRUE(done);
  EXPECT_TRUE(nlohmann::json::parse(done->body)["finished"].get<bool>());
  EXPECT_EQ(waiting.get(), R"({"finished":true})");
  // A change the host typed as the page ended the round is answered, and
  // the closing wait asked again.
  choice.feed.feed("1 card\n");
  choice.feed.feed("\n");
  // The thread writes both `endedByLine` and `said`, so they are read only after it has ended.
  choice.thread.join();
  EXPECT_TRUE(choice.endedByLine);
  const std::string said = choice.said.str();
  EXPECT_NE(said.find("Choose in the browser: http://127.0.0.1:"), std::string::npos) << said;
  EXPECT_NE(said.find("From the browser: 1 card"), std::string::npos) << said;
  // The part before holds a port and a secret that differ with each run, so only the text from
  // here on is compared in full. The request to press Enter comes twice, as the typed change was
  // answered in between.
  const std::string end = said.substr(said.find("The round is finished in the browser."));
  EXPECT_EQ(end,
            "The round is finished in the browser.\n\nPress Enter to close...  [1] Paris\n"
            "           label-card  \u2192  QQW_Capital^^_Paris.jpg\n"
            "Review page: " +
                out + " review.html\n\nPress Enter to close...")
      << said;
}

TEST(BrowserChoice, ASongOfAnyLengthPlaysFromItsFile) {
  test::TempFolder folder;
  const std::string out = (folder / "REZA_Quiz").string();
  test::writeFile(folder / "REZA_Quiz/QQW_Capital^^_Paris.jpg", test::solidJPEG(800, 600, 200, 30, 30));
  // Six minutes and forty seconds of CD sound as WAV: more than the 64 MiB
  // a file once had to fit in to be served.
  const fs::path song = folder / "REZA_Quiz/QQW_Who^^_Adele.wav";
  // Four known bytes at the start, then the file is made longer without writing any sound. The end
  // of the choice's interest is the size, not a song that really plays.
  test::writeFile(song, "RIFF");
  // 400 seconds at 44100 samples of 4 bytes (two channels of 16 bits) are 70,560,000 bytes, above
  // the 67,108,864 of 64 MiB.
  const std::uintmax_t size = 400ull * 44100 * 4;
  fs::resize_file(song, size);
  // The song is the second entry, and the addresses count from 1, hence /audio/2.
  std::vector<Entry> round{
      {.FileName = "QQW_Capital^^_Paris.jpg", .Answer = "Paris", .Result = Outcome::Written},
      {.Song = true, .FileName = "QQW_Who^^_Adele.wav", .Answer = "Adele", .Result = Outcome::Written}};
  test::LocalServices services;
  RunContext context = services.context();
  RunningChoice choice;
  choice.start(context, out, round);
  httplib::Client client("127.0.0.1", choice.port);
  const httplib::Headers fromPage{{"Host", choice.host}, {std::string(secretHeader), choice.secret}};
  std::uintmax_t received = 0;
  std::string start;
  // The body arrives in pieces that are counted and dropped, so the test does not hold the whole
  // song. Returning true asks for the next piece.
  httplib::Result played = client.Get("/audio/2", fromPage, [&](const char* data, std::size_t length) {
    // The first piece may be shorter than four bytes, so the start is filled up over as many
    // pieces as it takes.
    if (start.size() < 4) start.append(data, std::min<std::size_t>(length, 4 - start.size()));
    received += length;
    return true;
  });
  ASSERT_TRUE(played);
  EXPECT_EQ(played->status, 200);
  EXPECT_EQ(received, size);
  EXPECT_EQ(start, "RIFF");
  EXPECT_EQ(played->get_header_value("Content-Length"), std::to_string(size));
  // A song gone from the folder is not found.
  fs::remove(song);
  // The entry is still in the round, so the 404 shows that the file is looked for at each request.
  httplib::Result gone = client.Get("/audio/2", fromPage);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 404);
  choice.feed.feed("\n");
}

// Three whole flows in a real browser (Debian's chromium, driven by
// tests/browser/choose.mjs): take b with a click, drop a PNG file on a
// question, search with other words and take what was found; each seen on
// the page by the script and on disk here.
TEST(BrowserChoice, ClicksDropsAndSearchesInARealBrowser) {
  test::TempFolder folder;
  const std::string out = (folder / "REZA_Quiz").string();
  test::LocalServices services;
  test::TestServer& server = services.server;
  const std::string files = server.url() + "/files/";
  server.reply("/files/b.jpg", test::Reply{200, test::noiseJPEG(800, 600), "image/jpeg"});
  // Two pictures are offered, but only s1.jpg is served below, as it is the one the script takes.
  server.reply("/w/api.php", test::Reply{200, test::commonsAnswer({files + "s1.jpg", files + "s2.jpg"})});
  server.reply("/files/s1.jpg", test::Reply{200, test::noiseJPEG(640, 480), "image/jpeg"});
  std::vector<Entry> round;
  // One question for each flow: Paris gets b with a click, Oslo the dropped file, and Widget a
  // picture from the search.
  for (const std::string answer : {"Paris", "Oslo", "Widget"}) {
    const std::string name = "QQW_What^^_" + answer + ".jpg";
    test::writeFile(folder / ("REZA_Quiz/" + name), test::solidJPEG(400, 300, 30, 30, 200));
    round.push_back({.FileName = name,
                     .Clue = "What",
                     .Answer = answer,
                     .Result = Outcome::Written,
                     .Picture = {.Source = "commons: " + answer, .URL = files + answer + ".jpg"}});
  }
  // The only other picture of the first question, and so the one the page offers as b.
  round[0].Alternatives.push_back(
      {"openverse: Paris photograph", Candidate{files + "b.jpg", Credit{}, {}, 800, 600}});
  // 500 by 400, unlike the 400 by 300 of the pictures already there, so the width alone later
  // tells which one was saved.
  const test::PngImage mine{500, 400, 2, 8, false, std::vector<std::uint8_t>(500u * 400u * 3, 120)};
  test::writeFile(folder / "mine.png", test::encodePNG(mine));
  const fs::path report = folder / "browser.txt";

  RunContext context = services.context();
  RunningChoice choice;
  choice.start(context, out, round);
  // Returns when the script has ended, while the choice's thread answers the browser. What the
  // script prints, errors included, goes into the report, so that a failure can show it.
  const int status = test::hostShell("node " + test::shellQuoted(VINEGRID_BROWSER_SCRIPT) + " " +
                                     test::shellQuoted("http://" + choice.host + "/?t=" + choice.secret) +
                                     " " + test::shellQuoted(test::hostPath(folder / "mine.png")) + " > " +
                                     test::shellQuoted(test::hostPath(report)) + " 2>&1");
  const std::string said = test::readFile(report);
  EXPECT_EQ(status, 0) << said;
  // The script's lines (with the time from the click to the new picture) in the test report.
  RecordProperty("browser", said);
  choice.feed.feed("\n");
  // The round and the files are read only after the join, when the choice can no longer change
  // them.
  choice.thread.join();
  EXPECT_NE(said.find("clicked b: "), std::string::npos) << said;
  EXPECT_NE(said.find("dropped mine.png: "), std::string::npos) << said;
  EXPECT_NE(said.find("took b: "), std::string::npos) << said;
  EXPECT_NE(said.find("done: The round is finished"), std::string::npos) << said;

  // Reads the record out of the saved picture and not from the entry in memory, so it shows what
  // really reached the disk.
  const auto recordOf = [&out](const Entry& entry) { return readPictureRecord(out + "/" + entry.FileName); };
  EXPECT_EQ(recordOf(round[0]).URL, files + "b.jpg");
  const PictureRecord own = recordOf(round[1]);
  EXPECT_EQ(own.Source, "own picture: mine.png");
  const auto fitted = decodeAndFit(test::readFile(fs::path(out) / round[1].FileName));
  ASSERT_TRUE(fitted);
  // The picture is smaller than a label card's 1280 by 720 and keeps its own width: it was not
  // enlarged.
  EXPECT_EQ(fitted->Width, 500);
  EXPECT_EQ(recordOf(round[2]).URL, files + "s1.jpg");
  const std::string page = test::readFile(out + " review.html");
  EXPECT_NE(page.find("own picture: mine.png"), std::string::npos);
}

}  // namespace
}  // namespace vg
