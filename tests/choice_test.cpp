/*
 * Checks the change prompt of a picture quiz tool from the smallest part up: how a typed line is
 * read, which changes are refused and in what words, and what whole runs of the program make of
 * such lines. The whole runs work in a temporary folder against a local web server, whose replies
 * are set before the program starts, and take their typed answers from one string. Afterwards the
 * transcript, the written files, the pictures' records and the server's log of requests are
 * compared. The last test calls the session directly, with a callback that notes the page it is
 * given.
 */
#include "choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "decode.h"
#include "fetch.h"
#include "image_support.h"
#include "picture_record.h"
#include "platform.h"
#include "previews.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// The number is kept even when the rest makes no sense: "7?" is not understood but still carries
// 7, while "card 7" does not begin with a number and carries 0. Command words match in either
// case. Text loses its outer blanks and keeps its inner ones, so "eiffel  tower " comes back with
// both middle spaces.
TEST(ChoiceLine, NumberThenCardFileOrAddress) {
  using Kind = ChoiceLine::Kind;
  // A time that is not well formed turns the line into a file name instead of an error. In "at
  // 1:5" the seconds have one digit and in "at 1:65" they pass 59, so both are files; a bare "at
  // 75" has no minutes part and may pass 59.
  const struct {
    std::string line;
    Kind what;
    std::size_t number;
    std::string text;
    // The default lets rows without a time stop after the text. Those with one count in seconds:
    // 1:05 is 60 + 5 = 65, and 1:02:03 is 3600 + 120 + 3 = 3723.
    double seconds = 0;
  } cases[] = {
      {"", Kind::End, 0, ""},
      {"   ", Kind::End, 0, ""},
      {"7 card", Kind::Card, 7, ""},
      {"7b", Kind::Alternative, 7, ""},
      {"7 H", Kind::Alternative, 7, ""},
      {"7 ? eiffel  tower ", Kind::Search, 7, "eiffel  tower"},
      {"7?", Kind::NotUnderstood, 7, ""},
      {"12CARD", Kind::Card, 12, ""},
      {"3 https://example.org/a b.jpg", Kind::Address, 3, "https://example.org/a b.jpg"},
      {"3 HTTP://example.org/x.jpg", Kind::Address, 3, "HTTP://example.org/x.jpg"},
      {"4 \"C:\\Photos\\Paris tower.jpg\"", Kind::File, 4, "C:\\Photos\\Paris tower.jpg"},
      {"5 photo.png", Kind::File, 5, "photo.png"},
      {"card 7", Kind::NotUnderstood, 0, ""},
      {"7", Kind::NotUnderstood, 7, ""},
      {"7 \"\"", Kind::NotUnderstood, 7, ""},
      {"3 at 1:05", Kind::ClipAt, 3, "", 65},
      {"3 AT 1:02:03", Kind::ClipAt, 3, "", 3723},
      {"3 at 75", Kind::ClipAt, 3, "", 75},
      {"3 Later", Kind::ClipLater, 3, ""},
      {"3 at 1:5", Kind::File, 3, "at 1:5"},
      {"3 at 1:65", Kind::File, 3, "at 1:65"},
      {"3 at home.jpg", Kind::File, 3, "at home.jpg"},
  };
  // The typed line goes into each failure message, as the same four checks serve all rows and
  // would not otherwise tell which one failed.
  for (const auto& c : cases) {
    const ChoiceLine line = readChoiceLine(c.line);
    EXPECT_EQ(line.What, c.what) << c.line;
    EXPECT_EQ(line.Number, c.number) << c.line;
    EXPECT_EQ(line.Text, c.text) << c.line;
    // Exact comparison of doubles works here because the expected times are whole seconds.
    EXPECT_EQ(line.Seconds, c.seconds) << c.line;
  }
  // The table has no column for the letter, so it is checked apart: a capital H must arrive as a
  // small h, the form in which the pictures are lettered.
  EXPECT_EQ(readChoiceLine("7 H").Letter, 'h');
}

// The function answers with the sentence to show, or with an empty string when the change may go
// ahead. Questions count from 1, so question 1 is the round's element 0.
TEST(ChoiceLine, ChangesThatCannotBeMadeAreRefusedWithTheReason) {
  // The one alternative of question 1. The picture in use is always a, so a single other is b, and
  // the refusals speak of "b to b".
  LabelledCandidate other{"commons: Rome", Candidate{"https://u/rome.jpg", Credit{}, {}}};
  // The entries differ in what decides a refusal. The fourth file name equals the first but for
  // the case of its letters, which must count as a clash, since some file systems hold the two for
  // one file. The three songs are a plain copy, a clip with a window and a clip without one.
  const std::vector<Entry> round = {
      {.FileName = "QQW_a^^_Rome.jpg", .Answer = "Rome", .Result = Outcome::Written, .Alternatives = {other}},
      {.Song = true, .FileName = "QQW_s^^_Hello.mp3", .Result = Outcome::Written},
      {.FileName = "QQW_b^^_Monet.png", .Result = Outcome::AlreadyThere},
      {.FileName = "QQW_A^^_rome.jpg", .Result = Outcome::Failed},
      {.FileName = "QQW_c^^_Paris.jpg", .Result = Outcome::LabelCard},
      {.Song = true,
       .FileName = "QQW_s^^_Jolene.mp3",
       .Result = Outcome::Written,
       .Clip = SongClip{.Window = {60, 20}}},
      {.Song = true, .FileName = "QQW_s^^_Help.mp3", .Result = Outcome::AlreadyThere, .Clip = SongClip{}},
  };
  // Text stays empty and the seconds keep their default, so a refusal here rests on the kind, the
  // number and the letter alone.
  const auto line = [](std::size_t number, ChoiceLine::Kind what, char letter = 0) {
    return ChoiceLine{what, number, {}, letter};
  };
  using Kind = ChoiceLine::Kind;
  // The two ends of the numbering, 0 and 8 for seven questions, are both out of range. Question 5
  // is refused a letter, having no alternatives, but may search for some. Question 7 shows that a
  // finished clip can still be given a start, though a picture with the same outcome is refused;
  // it cannot move later, because without a window there is nothing to move on from.
  const struct {
    ChoiceLine line;
    std::string refused;
  } cases[] = {
      {line(0, Kind::Card), "There is no question 0 on the page (1 to 7)."},
      {line(8, Kind::Card), "There is no question 8 on the page (1 to 7)."},
      {line(2, Kind::Card), "Question 2 is a song: it has no picture."},
      {line(3, Kind::Card),
       "Question 3 is a picture of your own (QQW_b^^_Monet.png): change that file itself."},
      {line(4, Kind::Card),
       "Question 4's picture would be that of question 1 (QQW_a^^_Rome.jpg): give one of them another clue "
       "or answer."},
      {line(5, Kind::Alternative, 'b'), "Question 5 has no other pictures."},
      {line(1, Kind::Alternative, 'a'), "Question 1 has picture a already (its others are b to b)."},
      {line(1, Kind::Alternative, 'c'), "Question 1 has no picture c (its others are b to b)."},
      {line(1, Kind::Alternative, 'b'), ""},
      {line(1, Kind::Card), ""},
      {line(5, Kind::Search), ""},
      {line(6, Kind::Card), "Question 6 is a song: it has no picture."},
      {line(1, Kind::ClipAt), "Question 1 is a picture, not a song."},
      {line(2, Kind::ClipLater), "Question 2 is a copy of its song: clips are made with the word clip."},
      {line(6, Kind::ClipLater), ""},
      {line(7, Kind::ClipAt), ""},
      {line(7, Kind::ClipLater), "Question 7's clip has no part to follow: give it a start (7 at 1:05)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(changeRefused(c.line, round), c.refused) << c.line.Number << ' ' << c.line.Letter;
  }
}

// One run takes refused, failing and successful lines in turn, so it also shows that a bad line
// leaves the prompt open for the next. The questions are numbered Oslo 1, Paris 2, Rome 3, Vienna
// 4, the second Rome 5 and the song 6.
TEST(ChoosePictures, EachLineChangesOneQuestionOrSaysWhy) {
  test::TempFolder folder;
  for (const std::string answer : {"Oslo", "Paris", "Rome", "Vienna"}) {
    test::writeFile(folder / "in" / ("QQW_Capital^^_" + answer + ".txt"));
  }
  // A second Rome, whose picture would be the first's: not written.
  test::writeFile(folder / "in/more/QQW_Capital^^_Rome.txt");
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(3000, 'a'));
  test::LocalServices services;
  // Larger than the program keeps, so that the fitting shows in the size read back later. Nothing
  // is set for missing.jpg, which the server therefore answers with 404.
  services.server.reply("/files/tower.jpg", test::Reply{200, test::noiseJPEG(1600, 1200), "image/jpeg"});
  // A picture of the host's own: a PNG half see-through.
  test::PngImage own{.width = 400, .height = 200};
  // Four bytes a pixel, row by row. Columns 0 to 199 are opaque and columns 200 to 399 fully
  // transparent over the same red, so red showing up on the right would mean that the alpha had
  // been ignored.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 400; ++x) {
      own.pixels.insert(own.pixels.end(), {200, 30, 30, static_cast<std::uint8_t>(x < 200 ? 255 : 0)});
    }
  }
  test::writeFile(folder / "mine/own photo.png", test::encodePNG(own));
  // And a phone's JPEG, stored on its side with the turn in its EXIF data.
  test::writeFile(folder / "mine/sideways.jpg",
                  test::solidJPEG(400, 300, 30, 60, 200, {.app1 = test::exifWithOrientation(6, false)}));
  const std::string tower = services.server.url() + "/files/tower.jpg";
  const fs::path out = folder / "REZA_Quiz";
  const std::string oslo = (out / "QQW_Capital^^_Oslo.jpg").string();

  const std::string ownPath = (folder / "mine/own photo.png").string();
  // The folder, the name Quiz and the n are used up before the first change. Question 1 then goes
  // through a failed download, a web picture and its card again, which tests both leaving a
  // picture alone and undoing a change. The path of the PNG is quoted because its name holds a
  // space.
  const test::ProgramRun run =
      test::runProgram({(folder / "in").string(), (folder / "songs").string(), "review", "song"},
                       folder.text() + "\nQuiz\nn\n" +
                           "Paris\n"   // not understood
                           "9 card\n"  // no such question
                           "6 card\n"  // the song
                           "5 card\n"  // the second Rome
                           "1 " +
                           services.server.url() +
                           "/files/missing.jpg\n"  // cannot be had: Oslo keeps its card
                           "1 " +
                           tower +
                           "\n"
                           "1 card\n"
                           "2 \"" +
                           ownPath +
                           "\"\n"
                           "3 " +
                           tower +
                           "\n"
                           "4 " +
                           (folder / "mine/sideways.jpg").string() +
                           "\n"
                           "\n"
                           "not read\n",
                       services);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.UnreadAnswers, "not read\n");  // the empty line ended it, and the wait with it
  // The credits line is printed while some picture in the round has a credit to list. It appears
  // when Oslo takes the web picture, is absent once Oslo is a card again and Paris a picture of
  // one's own, and returns with Rome. Vienna's change prints it too, because Rome's credit still
  // stands.
  const std::string credits = "Credits: " + (folder / "REZA_Quiz credits.txt").string() + "\n";
  const std::string page = "Review page: " + (folder / "REZA_Quiz review.html").string() + "\n";
  // A refusal follows the prompt on the same line, as typed input is not echoed. A change that
  // fails names its question and the reason but prints no credits or page line. The last prompt is
  // the one that the empty line answers.
  const std::string expected =
      "Change: Not understood: Paris. Type a question's number, then a letter, ? and words, card, a picture "
      "file or a web address.\n"
      "Change: There is no question 9 on the page (1 to 6).\n"
      "Change: Question 6 is a song: it has no picture.\n"
      "Change: Question 5's picture would be that of question 3 (QQW_Capital^^_Rome.jpg): give one of them "
      "another clue or answer.\n"
      "Change:   [1] Oslo\n"
      "           not changed: get " +
      services.server.url() +
      "/files/missing.jpg: http 404\n"
      "Change:   [1] Oslo\n"
      "           web address  \u2192  QQW_Capital^^_Oslo.jpg\n" +
      credits + page +
      "Change:   [1] Oslo\n"
      "           label-card  \u2192  QQW_Capital^^_Oslo.jpg\n" +
      page +
      "Change:   [2] Paris\n"
      "           own picture: own photo.png  \u2192  QQW_Capital^^_Paris.jpg\n" +
      page +
      "Change:   [3] Rome\n"
      "           web address  \u2192  QQW_Capital^^_Rome.jpg\n" +
      credits + page +
      "Change:   [4] Vienna\n"
      "           own picture: sideways.jpg  \u2192  QQW_Capital^^_Vienna.jpg\n" +
      credits + page + "Change: ";
  // Compares the end of the transcript, leaving out what the run printed before the first change.
  EXPECT_TRUE(run.Transcript.ends_with(expected)) << run.Transcript;

  // Oslo is its card again; Paris the host's picture, its see-through half
  // on white; Rome the fitted photo, credited by its address.
  const auto osloCard = decodeAndFit(test::readFile(oslo));
  ASSERT_TRUE(osloCard);
  EXPECT_EQ(osloCard->Width, 1280);
  // The height tells the card from the web picture that Oslo had for a while: both are 1280 wide,
  // but the fitted photo is 960 high.
  EXPECT_EQ(osloCard->Height, 720);
  EXPECT_EQ(readPictureRecord(oslo).Source, "label-card");
  const std::string paris = (out / "QQW_Capital^^_Paris.jpg").string();
  const auto parisPhoto = decodeAndFit(test::readFile(paris));
  ASSERT_TRUE(parisPhoto);
  // A picture smaller than the limit keeps its size and is not enlarged.
  EXPECT_EQ(parisPhoto->Width, 400);
  // Both points lie well inside their half, 150 columns from the border at 200, where the lossy
  // coding of the edge cannot reach them.
  const std::vector<int> red = test::pixelAt(*parisPhoto, 50, 100),
                         white = test::pixelAt(*parisPhoto, 350, 100);
  // JPEG does not keep colours exactly, hence the margin of 8. The white half is plain enough to
  // be compared exactly, and its alpha of 255 shows that no transparency is left.
  EXPECT_NEAR(red[0], 200, 8);
  EXPECT_NEAR(red[1], 30, 8);
  EXPECT_EQ(white, (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(readPictureRecord(paris).Source, "own picture: own photo.png");
  EXPECT_FALSE(readPictureRecord(paris).Attribution);
  const std::string rome = (out / "QQW_Capital^^_Rome.jpg").string();
  const auto romePhoto = decodeAndFit(test::readFile(rome));
  ASSERT_TRUE(romePhoto);
  // 1600 by 1200 is scaled by 0.8 to 1280 by 960, which keeps the proportions.
  EXPECT_EQ(romePhoto->Width, 1280);
  EXPECT_EQ(romePhoto->Height, 960);
  const PictureRecord romeRecord = readPictureRecord(rome);
  EXPECT_EQ(romeRecord.Source, "web address");
  EXPECT_EQ(romeRecord.URL, tower);
  ASSERT_TRUE(romeRecord.Attribution);
  // A bare web address brings no page or author with it, so the address itself serves as the
  // source page of the credit.
  EXPECT_EQ(romeRecord.Attribution->SourcePage, tower);
  // The whole file is compared, so this also proves that the credit Oslo had for the same address
  // went away with its picture, and that the host's own pictures get no line.
  EXPECT_EQ(test::readFile(folder / "REZA_Quiz credits.txt"),
            "Rome: Photo, author unknown, licence unknown, " + tower + std::string(textLineEnd));
  const std::string html = test::readFile(folder / "REZA_Quiz review.html");
  EXPECT_NE(html.find("<p class=\"how\">To give a question another picture, type in the tool"),
            std::string::npos);
  EXPECT_NE(
      html.find("<p class=\"number\">3</p>\n<p class=\"clue\">Capital</p>\n<p class=\"answer\">Rome</p>"),
      std::string::npos)
      << html;
  // Vienna the phone's photo, upright.
  const std::string vienna = (out / "QQW_Capital^^_Vienna.jpg").string();
  const auto viennaPhoto = decodeAndFit(test::readFile(vienna));
  ASSERT_TRUE(viennaPhoto);
  // Stored as 400 by 300 and marked with EXIF orientation 6, a quarter turn, so width and height
  // change places once it is upright.
  EXPECT_EQ(viennaPhoto->Width, 300);
  EXPECT_EQ(viennaPhoto->Height, 400);
  EXPECT_EQ(readPictureRecord(vienna).Source, "own picture: sideways.jpg");
  // No half-written file may stay behind in the quiz folder, not even after the download that
  // failed.
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
  }
}

// The search finds four files, numbered from 0 in their titles: one.jpg is Widget 0 and becomes
// picture a, two.jpg, gone.jpg and four.jpg are b to d, and Openverse's four results are e to h.
TEST(ChoosePictures, AnotherPictureTheSearchSaw) {
  test::TempFolder folder;
  test::writeFile(folder / "in/QQW_What^^_Widget.txt");
  test::LocalServices services;
  test::TestServer& server = services.server;
  const std::string files = server.url() + "/files/";
  // Set for the path alone, this answers searches with other words too, which is why the later
  // search for gadget finds the same four files.
  server.reply("/w/api.php", test::Reply{200, test::commonsAnswer({files + "one.jpg", files + "two.jpg",
                                                                   files + "gone.jpg", files + "four.jpg"})});
  server.reply("/files/one.jpg", test::Reply{200, test::noiseJPEG(400, 300), "image/jpeg"});
  server.reply("/files/two.jpg", test::Reply{200, test::noiseJPEG(800, 600), "image/jpeg"});
  // Commons makes its previews on a host of their own, as
  // thumb.wikimedia.org (played by the same server under another name).
  const std::string recorded =
      test::fixture("wikipedia_pageimages/fr_tour_eiffel_prefixsearch_thumb_host.json");
  const std::string thumbPath =
      "/wikipedia/commons/thumb/a/a8/Tour_Eiffel_Wikimedia_Commons.jpg/"
      "330px-Tour_Eiffel_Wikimedia_Commons.jpg";
  // Ties the invented answer below to a recorded one: if the fixture no longer has this host and
  // path, the test stops here instead of checking a form that the service does not use.
  ASSERT_NE(recorded.find("https://thumb.wikimedia.org" + thumbPath + "?utm_source="), std::string::npos);
  const std::string thumbHost = server.url("localhost");
  server.reply(thumbPath, test::Reply{200, test::solidJPEG(330, 248, 30, 200, 40), "image/jpeg"});
  // One case for each way a preview can go: on the other host with a query behind its address, at
  // an address that gives 404, and on the first host.
  const nlohmann::json previews = {
      {"query",
       {{"pages",
         {{"1",
           {{"title", "File:Widget 1.jpg"},
            {"imageinfo", {{{"thumburl", thumbHost + thumbPath + "?utm_source=x"}}}}}},
          {"2",
           {{"title", "File:Widget 2.jpg"}, {"imageinfo", {{{"thumburl", thumbHost + "/thumb/gone.jpg"}}}}}},
          {"3",
           {{"title", "File:Widget 3.jpg"}, {"imageinfo", {{{"thumburl", files + "four-330.jpg"}}}}}}}}}}};
  // All three titles are asked for in one request, joined by an encoded vertical bar. Widget 0 is
  // missing from it because it is the picture already in use.
  server.reply(
      "/w/api.php?action=query&format=json&iiprop=url&iiurlwidth=330&prop=imageinfo&titles="
      "File%3AWidget+1.jpg%7CFile%3AWidget+2.jpg%7CFile%3AWidget+3.jpg",
      test::Reply{200, previews.dump()});
  server.reply("/files/four-330.jpg", test::Reply{200, test::solidJPEG(330, 248, 200, 30, 40), "image/jpeg"});
  // Openverse tops the others up: a photo, then what is no picture to
  // show: an SVG drawing, a web page, and a PNG of 49 megapixels that
  // packs into a few kilobytes.
  const std::string openverse = server.url() + "/openverse/";
  server.reply("/openverse/photo.jpg", test::Reply{200, test::noiseJPEG(2000, 1500), "image/jpeg"});
  server.reply(
      "/openverse/drawing.jpg",
      test::Reply{200, "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"9\" height=\"9\"/></svg>",
                  "image/svg+xml"});
  server.reply("/openverse/page.jpg", test::Reply{200, "<html><body>Sign in</body></html>", "image/jpeg"});
  // One byte a pixel, 49,000,000 zeros in all. They compress to very little, so the size of the
  // download gives no hint of the memory that decoding would take.
  test::PngImage huge{7000, 7000, 0, 8, false, std::vector<std::uint8_t>(7000u * 7000u, 0)};
  server.reply("/openverse/bomb.png", test::Reply{200, test::encodePNG(huge), "image/png"});
  nlohmann::json results = nlohmann::json::array();
  for (const char* name : {"photo.jpg", "drawing.jpg", "page.jpg", "bomb.png"}) {
    results.push_back(test::openverseResult(openverse + name));
  }
  server.reply("/v1/images/?category=photograph&page_size=8&q=Widget+photograph",
               test::Reply{200, nlohmann::json{{"results", results}}.dump()});

  // Without the word the run asks what it always asked.
  const test::ProgramRun plain =
      test::runProgram({(folder / "in").string()}, folder.text() + "\nPlain\nn\n", services);
  ASSERT_EQ(plain.ExitCode, 0);
  // The server's log runs on through both runs, so this count marks where the second one begins.
  const std::size_t plainRequests = server.requests().size();
  // Written again so that the second run starts from the same question, whatever the first did
  // with the file.
  test::writeFile(folder / "in/QQW_What^^_Widget.txt");
  // The letter a is in use already and i lies one past h, so both are refused. After them c fails
  // to download, b succeeds, and the search for gadget replaces the list of others.
  const test::ProgramRun run =
      test::runProgram({(folder / "in").string(), "review"},
                       folder.text() + "\nQuiz\nn\n1a\n1i\n1c\n1b\n1 ? gadget\n\n", services);
  const std::string label = "commons: Widget photograph";
  const std::string page = "Review page: " + (folder / "REZA_Quiz review.html").string() + "\n";
  const std::string credits = "Credits: " + (folder / "REZA_Quiz credits.txt").string() + "\n";
  // Seven others are b to h. The three with a preview are two.jpg, four.jpg and photo.jpg; the
  // preview of gone.jpg is not found, and the drawing, the web page and the huge PNG are turned
  // down.
  EXPECT_NE(run.Transcript.find("Other pictures: 7 for 1 question(s), 3 with a preview\n" + credits + page),
            std::string::npos)
      << run.Transcript;
  EXPECT_TRUE(
      run.Transcript.ends_with("Change: Question 1 has picture a already (its others are b to h).\n"
                               "Change: Question 1 has no picture i (its others are b to h).\n"
                               "Change:   [1] Widget\n"
                               "           not changed: get " +
                               files +
                               "gone.jpg: http 404\n"
                               "Change:   [1] Widget\n"
                               "           " +
                               label + "  \u2192  QQW_What^^_Widget.jpg\n" + credits + page +
                               "Change:   [1] Widget\n"
                               "           3 other picture(s) for gadget photograph: b to d\n" +
                               credits + page + "Change: "))
      << run.Transcript;

  // The run asked nothing more for the alternatives while its questions
  // lasted; after them, the Openverse search that tops them up, the one
  // request for Commons' previews and the previews themselves. Choosing
  // asked for the file and then for its file's metadata.
  const auto requests = server.requests();
  std::vector<std::string> targets;
  for (std::size_t index = plainRequests; index < requests.size(); ++index) {
    targets.push_back(requests[index].Target);
  }
  ASSERT_GT(targets.size(), plainRequests + 1);
  // Passes over as many requests as the plain run made and one more. The next two are compared in
  // order and the seven after them as a set, one for each of the other pictures.
  const auto afterRun = targets.begin() + static_cast<std::ptrdiff_t>(plainRequests) + 1;
  EXPECT_EQ(std::vector<std::string>(afterRun, afterRun + 2),
            (std::vector<std::string>{
                "/v1/images/?category=photograph&page_size=8&q=Widget+photograph",
                "/w/api.php?action=query&format=json&iiprop=url&iiurlwidth=330&prop=imageinfo&titles="
                "File%3AWidget+1.jpg%7CFile%3AWidget+2.jpg%7CFile%3AWidget+3.jpg"}));
  // The previews come several at a time, in no set order.
  EXPECT_EQ(
      std::set<std::string>(afterRun + 2, afterRun + 9),
      (std::set<std::string>{thumbPath, "/thumb/gone.jpg", "/files/four-330.jpg", "/openverse/photo.jpg",
                             "/openverse/drawing.jpg", "/openverse/page.jpg", "/openverse/bomb.png"}));
  // Both names lead to the same server, so only the host header can show that the preview was
  // asked for under the second name. The logged target also lacks the utm_source query, which is
  // thus dropped before asking.
  for (const test::LoggedRequest& request : requests) {
    if (request.Path == thumbPath) {
      EXPECT_EQ(request.header("host"), thumbHost.substr(thumbHost.find("//") + 2));
    }
  }
  // The preview of two.jpg came from the thumbnail address, so the full file is first asked for
  // when b is chosen.
  const auto chosen = std::find(targets.begin(), targets.end(), "/files/two.jpg");
  ASSERT_NE(chosen, targets.end());
  EXPECT_NE((chosen + 1)->find("iiprop=extmetadata"), std::string::npos) << *(chosen + 1);
  // Searched from the chosen file onward, so the new search must come after the choice and not
  // merely somewhere in the run.
  EXPECT_NE(
      std::find(chosen, targets.end(), "/v1/images/?category=photograph&page_size=8&q=gadget+photograph"),
      targets.end());

  const std::string written = (folder / "REZA_Quiz/QQW_What^^_Widget.jpg").string();
  const auto photo = decodeAndFit(test::readFile(written));
  ASSERT_TRUE(photo);
  // 800 wide is two.jpg; the picture it replaces, one.jpg, was served 400 wide.
  EXPECT_EQ(photo->Width, 800);
  const PictureRecord record = readPictureRecord(written);
  // The record names the search that found the picture, and the later search for gadget must not
  // change that.
  EXPECT_EQ(record.Source, label);
  EXPECT_EQ(record.URL, files + "two.jpg");
  ASSERT_TRUE(record.Attribution);
  EXPECT_EQ(record.Attribution->Title, "Widget 1");

  // The page lists the others of the new search (Openverse had none to
  // give), the picture itself left out: the one it had before, shown by a
  // preview of its own file, then the other two.
  const std::string html = test::readFile(folder / "REZA_Quiz review.html");
  const std::string searched = "commons: gadget photograph";
  const std::string previewFolder = "REZA_Quiz%20review%20files/";
  // Builds the markup expected for one of the others. An empty preview name gives the placeholder.
  // The size is 800 by 600 even for one.jpg, served as 400 by 300, because it is the size that the
  // search reported and not that of the file.
  const auto figure = [&](char letter, const std::string& url, const std::string& preview) {
    return std::string("<figure>") +
           (preview.empty() ? "<div class=\"preview empty\">no preview</div>"
                            : "<img class=\"preview\" src=\"" + previewFolder + preview + "\" alt=\"" +
                                  letter + "\" width=\"112\" height=\"84\" loading=\"lazy\">") +
           "<figcaption><b>" + letter + "</b> 800 \xC3\x97 600<br><a href=\"" + url +
           "\" rel=\"noreferrer\">" + searched + "</a><br>credit read when chosen</figcaption></figure>\n";
  };
  EXPECT_NE(html.find("<p class=\"outcome\"><b>a</b> 800 \xC3\x97 600 \xC2\xB7 " + label), std::string::npos)
      << html;
  // The letters are given anew in the order of the search, with two.jpg left out as the picture in
  // use. The server has no four.jpg, so its preview can only stem from four-330.jpg.
  EXPECT_NE(
      html.find("<div class=\"others\">\n" + figure('b', files + "one.jpg", previewName(files + "one.jpg")) +
                figure('c', files + "gone.jpg", "") +
                figure('d', files + "four.jpg", previewName(files + "four.jpg")) + "</div>\n"),
      std::string::npos)
      << html;

  // The previews are the program's own small JPEGs: those the page shows,
  // none of what did not decode.
  std::set<std::string> made;
  for (const auto& entry : fs::directory_iterator(folder / "REZA_Quiz review files")) {
    made.insert(entry.path().filename().string());
    const auto size = jpegSize(test::readFile(entry.path()));
    ASSERT_TRUE(size);
    // Both sources, 400 and 330 on their longer side, are brought down to 240.
    EXPECT_EQ(std::max(size->Width, size->Height), 240) << entry.path();
  }
  // The first list also had previews of two.jpg and photo.jpg. They must be gone by now, as the
  // folder keeps to what the page shows.
  EXPECT_EQ(made, (std::set<std::string>{previewName(files + "one.jpg"), previewName(files + "four.jpg")}));
}

// The typed input is empty, so the session ends at once with nothing changed and returns false in
// both passes.
TEST(ChoosePictures, ShowsThePageOnlyWhenThereIsAPictureToChange) {
  test::TempFolder folder;
  test::LocalServices services;
  RunContext context = services.context();
  const std::string out = (folder / "REZA_Quiz").string();
  for (const bool picture : {true, false}) {
    // The two passes differ in the Song flag alone. The file name ends in .jpg both times, so it
    // is the flag that decides, not the name.
    std::vector<Entry> round{
        {.Song = !picture, .FileName = "QQW_a^^_b.jpg", .Answer = "b", .Result = Outcome::Written}};
    std::vector<std::string> opened;
    test::ScriptedConsole scripted("");
    const Tally totals{};
    ChoiceSession session{scripted.console, context, out, "REZA_Quiz", round, totals};
    // The callback stands where the page would be shown to the user, and collecting its calls also
    // catches a page shown twice.
    EXPECT_FALSE(choosePictures(session, [&opened](const std::string& page) { opened.push_back(page); }));
    EXPECT_EQ(opened, picture ? std::vector<std::string>{out + " review.html"} : std::vector<std::string>{});
    // With nothing but a song in the round the console stays silent: there is not even a prompt.
    EXPECT_EQ(scripted.out.str().empty(), !picture);
  }
}

}  // namespace
}  // namespace vg
