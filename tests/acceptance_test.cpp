// Whole runs as a quiz host meets them, driven through the same entry as
// the executable, with the image services played by local servers. Each
// transcript is compared in full with its file in tests/acceptance, the
// run's temporary folder written as {ROOT}, so that a changed space or dash
// shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "decode.h"
#include "image_support.h"
#include "run.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// Searching resumes behind the text just put in, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty string is found at every position and the loop would
// not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The expected transcripts write paths with "/". Under Windows the program
// joins paths with a backslash: those after {ROOT} are turned round.
std::string withSlashes(std::string transcript) {
#ifdef _WIN32
  // `{ROOT}\one\a.txt` becomes `{ROOT}/one/a.txt`. Only the rest of a line from {ROOT} on is
  // turned, so a backslash elsewhere in the transcript still shows as a difference. A second
  // {ROOT} on the same line is found again, which changes nothing more.
  for (std::size_t root = 0; (root = transcript.find("{ROOT}", root)) != std::string::npos; ++root) {
    for (std::size_t at = root; at < transcript.size() && transcript[at] != '\n'; ++at) {
      if (transcript[at] == '\\') transcript[at] = '/';
    }
  }
#endif
  return transcript;
}

// googletest makes a new fixture for each test, so each starts with an empty folder of its own and
// its own services. Runs within one test share both, and a later run meets the files an earlier
// one left.
class Acceptance : public ::testing::Test {
 protected:
  // Runs the program and compares its transcript with tests/acceptance/NAME.txt;
  // `onPause` is told of each pause.
  int run(const std::string& name, std::vector<std::string> arguments, const std::string& answers,
          const SleepFunction& onPause = {}) {
    // The folder's path is known only while the test runs, so arguments and typed answers name it
    // as {ROOT} and get the real path here.
    for (std::string& argument : arguments) argument = replaceAll(argument, "{ROOT}", folder.text());
    const test::ProgramRun run = test::runProgram(arguments, replaceAll(answers, "{ROOT}", folder.text()),
                                                  services.web, services.addresses, onPause);
    // The path has to become {ROOT} before the slashes are turned, since withSlashes looks for
    // that mark.
    const std::string transcript = withSlashes(replaceAll(run.Transcript, folder.text(), "{ROOT}"));
    const fs::path expected = fs::path(VINEGRID_ACCEPTANCE) / (name + ".txt");
    // A difference is reported without ending the test, so the exit code is still returned and the
    // checks after the run still happen.
    EXPECT_EQ(transcript, test::readFile(expected)) << "expected in " << expected;
    return run.ExitCode;
  }

  std::string photo() { return test::noiseJPEG(640, 480); }

  void serve(const std::string& target, const std::string& body) {
    services.server.reply(target, test::Reply{200, body});
  }

  test::TempFolder folder;
  test::LocalServices services;
};

TEST_F(Acceptance, RoundFoundOnDifferentRungsOfTheLadder) {
  // One picture stands behind every answer below, so the questions differ only in the service and
  // the field that lead to it.
  const std::string picture = services.server.url() + "/files/photo.jpg";
  services.server.reply("/files/photo.jpg", test::Reply{200, photo(), "image/jpeg"});
  serve("/api/v2/pokemon/pikachu", R"({"sprites": {"front_default": ")" + picture + "\"}}");
  serve("/api/rest_v1/page/summary/Flag%20of%20Japan",
        R"({"originalimage": {"source": ")" + picture + "\"}}");
  // The target is the whole query as sent: parameters in alphabetical order, spaces as "+" and "|"
  // as %7C. A change in how the program builds its query has to be made here too.
  serve(
      "/w/api.php?action=query&format=json&generator=search&gsrlimit=8&gsrnamespace=6&gsrsearch=Eiffel+Tower"
      "+photograph&iiprop=url%7Csize%7Cmime&iiurlwidth=1280&prop=imageinfo",
      R"({"query": {"pages": {"1": {"title": "File:T.jpg", "imageinfo": [{"mime": "image/jpeg", "url": ")" +
          picture + "\"}]}}}}");
  // This one takes two steps: the search gives the title Cricket, and the summary of that title
  // gives a thumbnail.
  serve("/w/api.php?action=query&format=json&list=search&srlimit=5&srsearch=Cricket+sport",
        R"({"query": {"search": [{"title": "Cricket"}]}})");
  serve("/api/rest_v1/page/summary/Cricket", R"({"thumbnail": {"source": ")" + picture + "\"}}");
  serve("/v1/images/?category=photograph&page_size=8&q=Pike+fish+photograph",
        R"({"results": [{"title": "A pike", "url": ")" + picture + "?size=large\"}]}");
  // This answer has a thumburl but no url, and it calls the picture a PNG although the bytes
  // served are JPEG.
  serve(
      "/w/api.php?action=query&format=json&generator=search&gsrlimit=8&gsrnamespace=6&gsrsearch=Machu+Picchu"
      "+photograph&iiprop=url%7Csize%7Cmime&iiurlwidth=1280&prop=imageinfo",
      R"({"query": {"pages": {"7": {"title": "File:M.jpg",)"
      R"( "imageinfo": [{"mime": "image/png", "thumburl": ")" +
          picture + "?w=1280\"}]}}}}");
  // Six questions lie in subfolders and one directly in the round. Nothing served here names
  // Nobody Known, so that question shows what happens when the searches give nothing.
  for (const char* name : {"Capital cities/QQW_Capital of France^^_Paris.txt",
                           "Flags/QQW_Which flag^^_Japan.txt", "Countries/QQW_Which country^^_Peru.txt",
                           "Pokemon/QQW_Who is it^^^^_Pikachu.txt", "Sport/QQW_Which sport^^_Cricket.txt",
                           "Fresh fish/QQW_Which fish^^_Pike.txt", "QQW_Who^^_Nobody Known.txt"}) {
    test::writeFile(folder / "round" / name);
  }
  // The typed lines are the place for the output folder, its name and the answer about numbering.
  // "Quiz" gives the folder REZA_Quiz.
  EXPECT_EQ(run("ladder", {"{ROOT}/round"}, "{ROOT}\nQuiz\nn\n"), 0);
  // The text file from the subfolder "Fresh fish" has become a picture directly in the output
  // folder, its name kept apart from the extension.
  EXPECT_TRUE(decodeAndFit(test::readFile(folder / "REZA_Quiz/QQW_Which fish^^_Pike.jpg")));

  // Everything is there the second time.
  for (const auto& entry : fs::recursive_directory_iterator(folder / "round")) {
    // The first run renamed its sources to end in ".off". Dropping that ending (stem() turns
    // "a.txt.off" into "a.txt") gives the second run the same questions, while the pictures of the
    // first still lie in REZA_Quiz.
    if (entry.path().extension() == ".off")
      fs::rename(entry.path(), entry.path().parent_path() / entry.path().stem());
  }
  EXPECT_EQ(run("ladder-again", {"{ROOT}/round"}, "{ROOT}\nQuiz\nn\n"), 0);
}

TEST_F(Acceptance, NothingFoundGivesLabelCardsAndNumbering) {
  // No answer is set up on the services, so a label card is the only picture this question can
  // get.
  test::writeFile(folder / "round/QQW_Capital of Nowhere^^_Atlantis.txt");
  // "yes" to the numbering puts "01 " before the saved name, and a card retires its source just as
  // a found picture does.
  EXPECT_EQ(run("nothing-found-numbered", {"{ROOT}/round"}, "{ROOT}\nQuiz\nyes\n"), 0);
  EXPECT_TRUE(fs::exists(folder / "round/QQW_Capital of Nowhere^^_Atlantis.txt.off"));
  const auto card =
      decodeAndFit(test::readFile(folder / "REZA_Quiz/01 QQW_Capital of Nowhere^^_Atlantis.jpg"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->Width, 1280);
  EXPECT_EQ(card->Height, 720);
}

TEST_F(Acceptance, OutputFolderRemovedDuringTheRun) {
  test::writeFile(folder / "one/QQW_a^^_First.txt");
  test::writeFile(folder / "one/QQW_a^^_Second.txt");
  test::writeFile(folder / "two/QQW_a^^_Third.txt");
  bool removed = false;
  // Called at every pause, it acts at the first one that follows a question. remove_all returns
  // how many things it deleted, so `removed` is set only once a folder was really there to delete.
  const auto removeOnce = [&](std::chrono::milliseconds duration) {
    if (duration == pauseAfterQuestion && !removed) removed = fs::remove_all(folder / "REZA_Quiz") > 0;
  };
  // The second question cannot be saved and keeps its source; the next
  // input folder makes the output folder again.
  EXPECT_EQ(run("output-removed", {"{ROOT}/one", "{ROOT}/two"}, "{ROOT}\nQuiz\nn\n", removeOnce), 0);
  EXPECT_TRUE(fs::exists(folder / "one/QQW_a^^_Second.txt"));
  EXPECT_TRUE(fs::exists(folder / "REZA_Quiz/QQW_a^^_Third.jpg"));
}

TEST_F(Acceptance, RefreshReplaceAndTwoFolders) {
  test::writeFile(folder / "one/QQW_a^^_First.txt");
  test::writeFile(folder / "two/QQW_b^^_Second.jpg");
  // These 5000 bytes are no picture, so the file can only decode at the end if the run wrote it
  // anew.
  test::writeFile(folder / "Reza Quiz/QQW_a^^_First.jpg", std::string(5000, 'x'));
  // The option words stand between the folders, and "Reza Quiz" is used as it is, without another
  // REZA_ before it. The empty last line leaves the names unnumbered.
  EXPECT_EQ(
      run("refresh-replace", {"--refresh", "{ROOT}/one", "/replace", "{ROOT}/two"}, "{ROOT}\nReza Quiz\n\n"),
      0);
  EXPECT_FALSE(fs::exists(folder / "one/QQW_a^^_First.txt"));
  EXPECT_FALSE(fs::exists(folder / "one/QQW_a^^_First.txt.off"));
  EXPECT_TRUE(fs::exists(folder / "two/QQW_b^^_Second.jpg"));  // pictures are never retired
  EXPECT_TRUE(decodeAndFit(test::readFile(folder / "Reza Quiz/QQW_a^^_First.jpg")));  // written again
}

TEST_F(Acceptance, SongFoldersInBothModes) {
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(3000, 'a'));
  test::writeFile(folder / "songs/Queen - Bohemian Rhapsody.flac", test::songBytes(3000, 'q'));
  test::writeFile(folder / "songs/The Beatles - Hey Jude (Remastered 2009).mp3", test::songBytes(3000, 'b'));
  test::writeFile(folder / "songs/QQW_Who sings^^_Adele.png");
  EXPECT_EQ(run("songs-mixed-no-mode", {"{ROOT}/songs"}, "{ROOT}\nQuiz\nn\n"), 0);
  EXPECT_EQ(run("songs-artist", {"{ROOT}/songs", "ARTISTS"}, "{ROOT}\nSongs\nn\n"), 0);
  // Without the picture the folder holds songs only, so the next run asks for the mode and needs a
  // fourth typed line.
  fs::remove(folder / "songs/QQW_Who sings^^_Adele.png");
  EXPECT_EQ(run("songs-asked", {"{ROOT}/songs"}, "{ROOT}\nAsked\nn\nx\n"), 0);

  // A song folder, then a folder of songs and questions: without a mode
  // word only the first folder's songs are asked about and copied; with
  // one, the second folder's songs come before its questions.
  test::writeFile(folder / "mixed/Queen - Innuendo.mp3", test::songBytes(3000, 'q'));
  test::writeFile(folder / "mixed/QQW_Who^^_Freddie.png");
  EXPECT_EQ(run("songs-then-mixed", {"{ROOT}/songs", "{ROOT}/mixed"}, "{ROOT}\nMixed\nn\na\n"), 0);
  EXPECT_TRUE(fs::exists(folder / "REZA_Mixed/QQW_Name the artist^^_Adele.mp3"));
  // The other Queen song is a .flac file, so a Queen .mp3 here would point to Innuendo.
  EXPECT_FALSE(fs::exists(folder / "REZA_Mixed/QQW_Name the artist^^_Queen.mp3"));  // Innuendo stays
  EXPECT_EQ(run("songs-mixed-word", {"{ROOT}/mixed", "--songs"}, "{ROOT}\nMixed\nn\n"), 0);
  EXPECT_TRUE(fs::exists(folder / "REZA_Mixed/QQW_Name the song^^_Innuendo.mp3"));
}

TEST_F(Acceptance, EveryEarlyStop) {
  test::writeFile(folder / "file.txt");
  EXPECT_EQ(run("stop-no-folder", {}, ""), 1);
  // Both words are options, so there is still no folder, and the empty line gives none either.
  EXPECT_EQ(run("stop-no-folder-options-only", {"song", "--refresh"}, "\n"), 1);
  EXPECT_EQ(run("stop-quoted-missing", {}, "\"{ROOT}/missing\"\n"), 1);
  EXPECT_EQ(run("stop-nothing-to-do", {"{ROOT}/missing", "{ROOT}/file.txt"}, ""), 1);
  fs::create_directories(folder / "empty");
  // From here on the folder is valid and each run gets further through the questions: no place, a
  // name that is only the prefix, input that ends before the name, and a place that is a file and
  // cannot hold a folder.
  EXPECT_EQ(run("stop-no-location", {"{ROOT}/empty"}, "\n"), 1);
  EXPECT_EQ(run("stop-no-name", {"{ROOT}/empty"}, "{ROOT}\nreza_\n"), 1);
  EXPECT_EQ(run("stop-empty-name", {"{ROOT}/empty"}, "{ROOT}\n"), 1);
  EXPECT_EQ(run("stop-cannot-create", {"{ROOT}/empty"}, "{ROOT}/file.txt\nQuiz\n"), 1);
  // All answers are good here, but a round without a single question still ends with 1.
  EXPECT_EQ(run("no-questions", {"{ROOT}/empty"}, "{ROOT}\nQuiz\nn\n"), 1);
}

}  // namespace
}  // namespace vg
