/*
 * Checks the way from a folder of songs to named copies for the grid. The small steps come first:
 * choosing the mode, making a grid word, building questions from tracks and copying one file. The
 * later tests run processMusicFolder, which joins these steps, on temporary folders and compare
 * its printed lines, its tally and the files it leaves. A scripted console stands for the user in
 * them, and the runs draw on one shared random source, so the numbers a test gets depend on the
 * tests run before it.
 */
#include "music.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "audio_support.h"
#include "paths.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// The tests' random source: fixed, so that a failing order repeats.
std::mt19937_64 randomSource;

// Compared to the letter, both alone and within the output of a whole run. It ends without a line
// break, since the reply is typed on the same line.
const std::string dialogue =
    "\n  This folder contains songs.\n  What should the Vinegrid answer be?\n\n"
    "    [S] SONG title\n    [A] ARTIST name\n\n  Type S or A, then Enter: ";

TEST(ChooseMusicMode, WordsOrTheConsole) {
  // Which words choose a mode is parseArgs's; here, what a chosen mode and
  // each reply to the dialogue give.
  const struct {
    MusicMode chosen;
    std::string reply;
    MusicMode mode;
    // Whether the dialogue should be printed. A mode chosen beforehand must leave the console
    // silent, even with a reply waiting there.
    bool asked;
  } cases[] = {
      {MusicMode::Song, "", MusicMode::Song, false},
      {MusicMode::Artist, "", MusicMode::Artist, false},
      {MusicMode::Song, "a", MusicMode::Song, false},
      {MusicMode::Ask, "a\n", MusicMode::Artist, true},
      {MusicMode::Ask, "A\n", MusicMode::Artist, true},
      {MusicMode::Ask, "   artist\n", MusicMode::Artist, true},
      {MusicMode::Ask, "s\n", MusicMode::Song, true},
      {MusicMode::Ask, "b\n", MusicMode::Song, true},
      {MusicMode::Ask, "\n", MusicMode::Song, true},
      {MusicMode::Ask, "", MusicMode::Song, true},
  };
  for (const auto& c : cases) {
    test::ScriptedConsole scripted(c.reply);
    // This call has to come before the output is read. In Ask mode "a", "A" and a padded "artist"
    // give Artist; another letter, an empty line and the end of the input all give Song, so the
    // question is put once and not repeated.
    EXPECT_EQ(chooseMusicMode(scripted.console, c.chosen), c.mode) << c.reply;
    EXPECT_EQ(scripted.out.str(), c.asked ? dialogue : "") << c.reply;
  }
}

TEST(GridWord, LettersAndDigitsTitleCased) {
  const struct {
    std::string text, word;
  } cases[] = {
      {"Hey Jude", "Heyjude"},          {"AC/DC", "Acdc"},
      {"Summer of '69", "Summerof69"},  {"99 Problems", "99problems"},
      {"Beyonc\u00E9", "Beyonc\u00E9"}, {"\u00E9cole", "\u00C9cole"},
      {"x\u00B2 \u2167", "X"},          {"!!!", ""},
      {"Caf\xE9 Au", "Cafau"},          {"Cafe\u0301", "Cafe"},  // the combining accent goes
  };
  // The capital goes to the first character kept, so "99 Problems" stays "99problems". Number-like
  // signs such as the superscript two and the Roman numeral are dropped, and so is the lone byte
  // 0xE9, which is not valid UTF-8. An accent that is part of its letter stays, while a combining
  // one goes: the two spellings of é give different words.
  for (const auto& c : cases) EXPECT_EQ(gridWord(c.text), c.word) << c.text;
}

Track track(std::string title, std::string artist, std::string path = "/songs/x.mp3") {
  Track made{.Path = std::move(path), .Title = std::move(title), .Artist = std::move(artist)};
  // Taken from made.Path because the parameter path has already been moved from.
  made.Name = std::string(lastElement(made.Path));
  return made;
}

TEST(BuildMusicQuestions, AnswersSourcesSkipsAndDuplicates) {
  // The order matters, as the first track with a given answer wins. "Hello" and "HELLO" both
  // become Hello; the track without a title takes its answer from the file name, "01 - .mp3"
  // giving 01.
  const std::vector<Track> tracks{
      track("Hey Jude", "Beatles", "/s/hey.mp3"),
      track("Bohemian Rhapsody", "Queen", "/s/bo.mp3"),
      track("Fourteen Chars", "Queen", "/s/14.mp3"),     // Fourteenchars: 13
      track("Abcdefghijklmn", "Queen", "/s/exact.mp3"),  // 14 letters
      track("Abcdefghijklmno", "Queen", "/s/over.mp3"),  // 15 letters
      track("!!!", "Queen", "/s/bang.mp3"),
      track("Hello", "", "/s/hello1.mp3"),
      track("HELLO", "Adele", "/s/hello2.mp3"),
      track("", "Nobody", "/s/01 - .mp3"),
      track("Beyonc\u00E9", "A Team", "/s/b.mp3"),
  };
  std::ostringstream songLines;
  const auto songs = buildMusicQuestions(songLines, tracks, MusicMode::Song);
  std::vector<std::string> answers, sources;
  for (const musicQ& question : songs) {
    EXPECT_EQ(question.Clue, "Name the song");
    answers.push_back(question.Answer);
    sources.push_back(question.Source);
  }
  // Ten tracks give six answers: three are skipped with a line and the second Hello is dropped as
  // a duplicate. Exactly 14 letters still pass.
  EXPECT_EQ(answers, (std::vector<std::string>{"Heyjude", "Fourteenchars", "Abcdefghijklmn", "Hello", "01",
                                               "Beyonc\u00E9"}));
  EXPECT_EQ(sources[0], "Hey Jude \u2014 Beatles");
  EXPECT_EQ(sources[3], "Hello \u2014 ");
  EXPECT_EQ(sources[5], "Beyonc\u00E9 \u2014 Team");  // a second article goes here
  // The first Hello is kept although it has no artist and the second has one, which is also why
  // its source ends after the dash.
  EXPECT_EQ(songs[3].Audio, "/s/hello1.mp3");
  // Skip lines name the file, so that the user can find it, and come in the order of the tracks.
  // The duplicate Hello gets no line.
  EXPECT_EQ(songLines.str(),
            "  skip  Bohemianrhapsody  (16 letters, max 14)  bo.mp3\n"
            "  skip  Abcdefghijklmno  (15 letters, max 14)  over.mp3\n"
            "  skip  (no usable name)  bang.mp3\n");

  std::ostringstream artistLines;
  const auto artists = buildMusicQuestions(artistLines, tracks, MusicMode::Artist);
  answers.clear();
  for (const musicQ& question : artists) {
    EXPECT_EQ(question.Clue, "Name the artist");
    // Answer, source and file are joined into one string, so that a single comparison covers all
    // three and their order.
    answers.push_back(question.Answer + "=" + question.Source + "@" + question.Audio);
  }
  // The length of a title does not count in this mode: Queen comes from bo.mp3, which was skipped
  // as a song. The first Hello has no artist and is passed over, so Adele comes from hello2.mp3.
  EXPECT_EQ(answers, (std::vector<std::string>{"Beatles=Beatles@/s/hey.mp3", "Queen=Queen@/s/bo.mp3",
                                               "Adele=Adele@/s/hello2.mp3", "Nobody=Nobody@/s/01 - .mp3",
                                               "Team=Team@/s/b.mp3"}));
  // Repeated artists and tracks without an artist are dropped silently.
  EXPECT_EQ(artistLines.str(), "");
}

TEST(CopyFile, WholeCopyOrNothing) {
  test::TempFolder folder;
  const std::string song(300000, 's');
  test::writeFile(folder / "song.mp3", song);
  const std::string destination = (folder / "out/QQW_a^^_b.mp3").string();
  fs::create_directories(folder / "out");
  // An older file already stands at the destination, so the copy has to replace it and not merely
  // create it.
  test::writeFile(destination, "old");
  ASSERT_TRUE(copyFile((folder / "song.mp3").string(), destination));
  EXPECT_EQ(test::readFile(destination), song);
  // The bytes are written under a ".part" name beside the destination, as the create error below
  // shows. After a success no such file may remain.
  EXPECT_FALSE(fs::exists(destination + ".part"));

  const auto missing = copyFile((folder / "gone.mp3").string(), (folder / "out/x.mp3").string());
  // The test stops here if the copy succeeded, since the next line reads an error that would not
  // exist.
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(),
            "open " + (folder / "gone.mp3").string() + ": " +
                test::errorText(std::errc::no_such_file_or_directory, test::WindowsError::FileNotFound));
  EXPECT_FALSE(fs::exists(folder / "out/x.mp3.part"));

  const std::string noFolder = (folder / "nowhere/x.mp3").string();
  const auto unwritable = copyFile((folder / "song.mp3").string(), noFolder);
  ASSERT_FALSE(unwritable);
  // POSIX has one code for a missing file and a missing folder, Windows has two. That is why the
  // first argument is the same as in the case above and the second is not.
  EXPECT_EQ(unwritable.error().text(),
            "create " + noFolder + ".part: " +
                test::errorText(std::errc::no_such_file_or_directory, test::WindowsError::PathNotFound));

  // A song copied onto itself would be truncated: refused, and left whole.
  const auto itself = copyFile(destination, destination);
  EXPECT_FALSE(itself);
  EXPECT_EQ(test::readFile(destination), song);
}

TEST(ProcessMusicFolder, LinesCountsAndCopies) {
  test::TempFolder folder;
  // The bytes are no tagged audio, so artist and title come from the file name. Each file has its
  // own filler letter, by which a copy can be traced to its source.
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(2000, 'a'));
  test::writeFile(folder / "songs/Queen - Bohemian Rhapsody.flac", test::songBytes(2000, 'q'));
  test::writeFile(folder / "songs/The Beatles - Hey Jude.FLAC", test::songBytes(2000, 'b'));
  test::writeFile(folder / "songs/notes.txt");
  const std::string out = (folder / "out").string();
  test::ScriptedConsole scripted("");
  const Tally counts = tallyOf(processMusicFolder(scripted.console, (folder / "songs").string(), out,
                                                  RunOptions{.Mode = MusicMode::Song}, randomSource));
  // The output is compared whole, so a changed line or order fails here. notes.txt is not counted
  // among the 3 files, "The Beatles" loses its article, and the extension FLAC is written in lower
  // case in the copy's name.
  EXPECT_EQ(scripted.out.str(),
            "\n  Read 3 audio file(s)\n"
            "  Mode: SONG\n"
            "  Hidden word must be 14 letters or fewer (16-letter grid).\n"
            "  skip  Bohemianrhapsody  (16 letters, max 14)  Queen - Bohemian Rhapsody.flac\n"
            "  2 unique Vinegrid question(s)\n"
            "  [1/2] Hello\n"
            "           Hello \u2014 Adele\n"
            "           audio  \u2192  QQW_Name the song^^_Hello.mp3\n"
            "  [2/2] Heyjude\n"
            "           Hey Jude \u2014 Beatles\n"
            "           audio  \u2192  QQW_Name the song^^_Heyjude.flac\n"
            "\n  Saved into:\n    " +
                out + "\n");
  EXPECT_EQ(counts.Written, 2);
  EXPECT_EQ(test::readFile(folder / "out/QQW_Name the song^^_Heyjude.flac"), test::songBytes(2000, 'b'));

  // 1001 bytes count as there, 1000 bytes are copied over; refresh copies all.
  test::writeFile(folder / "out/QQW_Name the song^^_Hello.mp3", test::songBytes(1001, 'x'));
  test::writeFile(folder / "out/QQW_Name the song^^_Heyjude.flac", test::songBytes(1000, 'x'));
  test::ScriptedConsole again("");
  const Tally second = tallyOf(processMusicFolder(again.console, (folder / "songs").string(), out,
                                                  RunOptions{.Mode = MusicMode::Song}, randomSource));
  // Size alone decides, not content: the 1001 bytes of 'x' pass for a finished copy of Hello,
  // while the 1000 bytes do not and Heyjude is written again. The limit therefore lies just above
  // 1000 bytes.
  EXPECT_EQ(second.AlreadyThere, 1);
  EXPECT_EQ(second.Written, 1);
  EXPECT_NE(again.out.str().find("  [1/2] Hello\n           Hello \u2014 Adele\n           already there\n"),
            std::string::npos);
  test::ScriptedConsole refreshed("");
  // Both copies are over 1000 bytes by now, so without Refresh this run would write nothing.
  const RunOptions refresh{.Refresh = true, .Mode = MusicMode::Song};
  EXPECT_EQ(
      tallyOf(processMusicFolder(refreshed.console, (folder / "songs").string(), out, refresh, randomSource))
          .Written,
      2);

  // The default RunOptions leave the mode open, so the dialogue appears, between the count of
  // files and the mode line. The run gives 3 copies, as Queen is no longer held back by a long
  // title.
  test::ScriptedConsole artists("a\n");
  const Tally byArtist = tallyOf(
      processMusicFolder(artists.console, (folder / "songs").string(), out, RunOptions{}, randomSource));
  EXPECT_EQ(byArtist.Written, 3);
  EXPECT_TRUE(artists.out.str().starts_with("\n  Read 3 audio file(s)\n" + dialogue + "  Mode: ARTIST\n"));
  EXPECT_TRUE(fs::exists(folder / "out/QQW_Name the artist^^_Queen.flac"));
}

TEST(ProcessMusicFolder, ControlCharactersFromTagsAndNamesAreNotPrinted) {
  test::TempFolder folder;
  // The title and the artist carry escape sequences that a terminal would obey if they were
  // printed as they are. The title's letters and digits make 0pwnedhello, 11 long, so the song
  // stays within 14 and its source line is printed.
  test::makeAudio(folder / "songs/a.mp3", {"\x1B]0;pwned\x07Hello", "Adele\x1B[2J"});
#ifndef _WIN32
  // Windows does not allow control characters in file names, so this file and the check of its
  // line are left out there.
  test::writeFile(folder / "songs/Queen - \x1B[31mBohemian Rhapsody.mp3", test::songBytes(100));
#endif
  test::ScriptedConsole scripted("");
  processMusicFolder(scripted.console, (folder / "songs").string(), (folder / "out").string(),
                     RunOptions{.Mode = MusicMode::Song}, randomSource);
  const std::string printed = scripted.out.str();
  EXPECT_EQ(printed.find_first_of("\x1B\x07"), std::string::npos) << printed;
  // Each control character is replaced by U+FFFD and the rest of the sequence stays as plain text,
  // so the user still sees what the tag holds.
  EXPECT_NE(printed.find("           \uFFFD]0;pwned\uFFFDHello \u2014 Adele\uFFFD[2J\n"), std::string::npos)
      << printed;
#ifndef _WIN32
  // The escape character does not count, but the "31m" after it does: 3 + 16 = 19 letters.
  EXPECT_NE(printed.find("(19 letters, max 14)  Queen - \uFFFD[31mBohemian Rhapsody.mp3\n"),
            std::string::npos)
      << printed;
#endif
}

TEST(ProcessMusicFolder, FilesThatAreNoSongsOrNameNoneAreSkippedWithALine) {
  test::TempFolder folder;
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(2000));
  // This file and the next have the right extension but no audio in them. They are refused for
  // their content, yet still count among the 4 files read.
  test::writeFile(folder / "songs/Adele - Empty.mp3", "");
  test::writeFile(folder / "songs/Queen - Notes.flac", "lyrics, not audio");
  // Good audio without tags, whose name is only a track number. "Track 01" is not taken for a
  // title, although it would make a valid grid word.
  test::writeFile(folder / "songs/Track 01.mp3", test::songBytes(2000));
  test::ScriptedConsole scripted("");
  const Tally counts =
      tallyOf(processMusicFolder(scripted.console, (folder / "songs").string(), (folder / "out").string(),
                                 RunOptions{.Mode = MusicMode::Song}, randomSource));
  EXPECT_NE(scripted.out.str().find("  Read 4 audio file(s)\n"
                                    "  Mode: SONG\n"
                                    "  Hidden word must be 14 letters or fewer (16-letter grid).\n"
                                    "  skip  (not an audio file)  Adele - Empty.mp3\n"
                                    "  skip  (not an audio file)  Queen - Notes.flac\n"
                                    "  skip  (no usable name)  Track 01.mp3\n"
                                    "  1 unique Vinegrid question(s)\n"),
            std::string::npos)
      << scripted.out.str();
  EXPECT_EQ(counts.Written, 1);
  EXPECT_FALSE(fs::exists(folder / "out/QQW_Name the song^^_Empty.mp3"));

  // A compilation's "Various Artists" names no artist: the file name's
  // is taken, and without one the song is dropped, as songs without an
  // artist are in this mode.
  test::makeAudio(folder / "hits/Adele - Hello.mp3", {"Hello", "Various Artists"});
  // No artist can be read from this name, so nothing replaces "Various Artists".
  test::makeAudio(folder / "hits/Hits 07.mp3", {"Someone Like You", "Various Artists"});
  test::ScriptedConsole artists("");
  processMusicFolder(artists.console, (folder / "hits").string(), (folder / "out").string(),
                     RunOptions{.Mode = MusicMode::Artist}, randomSource);
  EXPECT_NE(artists.out.str().find("  1 unique Vinegrid question(s)\n"), std::string::npos)
      << artists.out.str();
  EXPECT_TRUE(fs::exists(folder / "out/QQW_Name the artist^^_Adele.mp3")) << artists.out.str();
  // The words may not show up in any line, be it an answer, a source or a skip.
  EXPECT_EQ(artists.out.str().find("Various"), std::string::npos) << artists.out.str();
}

TEST(ProcessMusicFolder, EmptyFoldersAndSkippedTracks) {
  test::TempFolder folder;
  test::writeFile(folder / "none/readme.txt");
  // The mode is left open here, yet no dialogue is expected: with no songs found the run ends
  // before it asks, and the reply stays unread.
  test::ScriptedConsole empty("never read\n");
  const Tally nothing =
      tallyOf(processMusicFolder(empty.console, (folder / "none").string(), "", RunOptions{}, randomSource));
  EXPECT_EQ(empty.out.str(), "\n  Read 0 audio file(s)\n  No mp3 / m4a / flac / wav files found.\n");
  EXPECT_EQ(nothing.total(), 0);
  // An empty output name stands for REZA_Vinegrid inside the song folder, as the second half
  // shows. A folder without songs must not gain it.
  EXPECT_FALSE(fs::exists(folder / "none/REZA_Vinegrid"));

  test::writeFile(folder / "odd/!!!.mp3", test::songBytes(100));
  test::ScriptedConsole skipped("");
  processMusicFolder(skipped.console, (folder / "odd").string(), "", RunOptions{.Mode = MusicMode::Song},
                     randomSource);
  EXPECT_TRUE(
      skipped.out.str().ends_with("  skip  (no usable name)  !!!.mp3\n  0 unique Vinegrid question(s)\n"
                                  "\n  Saved into:\n    " +
                                  (folder / "odd/REZA_Vinegrid").string() + "\n"));
  // Here the folder is made although it stays empty: an audio file was found, even if it gave no
  // question.
  EXPECT_TRUE(fs::is_directory(folder / "odd/REZA_Vinegrid"));
}

TEST(ProcessMusicFolder, CopyErrorsAreLinesAndTheLoopGoesOn) {
  test::TempFolder folder;
  test::writeFile(folder / "songs/Adele - Hello.mp3", test::songBytes(2000, 'a'));
  test::writeFile(folder / "songs/Adele - Skyfall.mp3", test::songBytes(2000, 'a'));
  // With a file in the folder's place, no copy can be created below it, so both songs fail in the
  // same way.
  test::writeFile(folder / "taken", "a file where the output folder should be");
  const std::string out = (folder / "taken").string();
  test::ScriptedConsole scripted("");
  const Tally counts = tallyOf(processMusicFolder(scripted.console, (folder / "songs").string(), out,
                                                  RunOptions{.Mode = MusicMode::Song}, randomSource));
  EXPECT_EQ(counts.Failed, 2);
  // The text runs on into the line of the second song, which proves that the first failure did not
  // end the loop. The run still returns a tally, with both songs under Failed.
  EXPECT_NE(scripted.out.str().find(
                "           copy error: create " + (folder / "taken/QQW_Name the song^^_Hello.mp3").string() +
                ".part: " + test::errorText(std::errc::not_a_directory, test::WindowsError::PathNotFound) +
                "\n  [2/2] Skyfall\n"),
            std::string::npos)
      << scripted.out.str();
}

TEST(ProcessMusicFolder, NumberingWidthsFollowTheTotal) {
  // The two sides of the step from two digits to three: 99 songs are numbered 01 to 99, 100 songs
  // 001 to 100.
  for (const int total : {99, 100}) {
    test::TempFolder folder;
    for (int i = 0; i < total; ++i)
      test::writeFile(folder / "songs" / ("Song " + std::to_string(1000 + i) + ".mp3"), test::songBytes(100));
    test::ScriptedConsole scripted("");
    const std::string out = (folder / "out").string();
    const RunOptions numbered{.Mode = MusicMode::Song, .Numbered = true};
    EXPECT_EQ(tallyOf(processMusicFolder(scripted.console, (folder / "songs").string(), out, numbered,
                                         randomSource))
                  .Written,
              total);
    std::set<std::string> prefixes;
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      // The number is what stands before the first space of the name. The set sorts as text, which
      // equals the order of the numbers only while all have the same width.
      prefixes.insert(name.substr(0, name.find(' ')));
    }
    // As many different prefixes as songs: no number is given twice.
    EXPECT_EQ(prefixes.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(*prefixes.begin(), total < 100 ? "01" : "001");
    EXPECT_EQ(*prefixes.rbegin(), total < 100 ? "99" : "100");
  }

  // A later run whose new song makes the round in the output folder pass
  // 99: the copies there are renamed to three digits first, so that each
  // is found there and the whole round sorts in its order.
  test::TempFolder folder;
  // 5000 bytes, unlike the 100 above, so that the later run takes these copies as already there
  // instead of writing them again.
  for (int i = 0; i < 99; ++i)
    test::writeFile(folder / "songs" / ("Song " + std::to_string(1000 + i) + ".mp3"), test::songBytes(5000));
  const std::string out = (folder / "out").string();
  const RunOptions numbered{.Mode = MusicMode::Song, .Numbered = true};
  test::ScriptedConsole first("");
  processMusicFolder(first.console, (folder / "songs").string(), out, numbered, randomSource);
  test::writeFile(folder / "songs/Song 2000.mp3", test::songBytes(5000));
  test::ScriptedConsole second("");
  const Tally counts =
      tallyOf(processMusicFolder(second.console, (folder / "songs").string(), out, numbered, randomSource));
  // Only the new song is written. The 99 others are found under their new three-digit names, so
  // the renaming has to come before the search for existing copies.
  EXPECT_EQ(counts.Written, 1);
  EXPECT_EQ(counts.AlreadyThere, 99);
  EXPECT_TRUE(
      second.out.str().contains("  A round of 100 questions: 99 numbered file(s) renamed to 3-digit "
                                "numbers\n  [1/100] "))
      << second.out.str();
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.insert(entry.path().filename().string());
  // A copy left under its two-digit name beside a new one would make this more than 100.
  EXPECT_EQ(names.size(), 100u);
  EXPECT_TRUE(names.begin()->starts_with("001 QQW_")) << *names.begin();
  // The new song gets the number after the existing ones, which keep their place in the round.
  EXPECT_EQ(*names.rbegin(), "100 QQW_Name the song^^_Song2000.mp3");
}

TEST(ProcessMusicFolder, CopiesOfAnEarlierRunInsideTheSongFolderStayWhole) {
  test::TempFolder folder;
  // The title and artist are in the tags, as the file name gives neither. The bytes are kept to
  // compare both files with after the second run.
  test::makeAudio(folder / "songs/song.mp3", {"Hello", "Adele"});
  const std::string song = test::readFile(folder / "songs/song.mp3");
  const std::string out = (folder / "songs/REZA_Out").string();
  test::ScriptedConsole first("");
  processMusicFolder(first.console, (folder / "songs").string(), out, RunOptions{.Mode = MusicMode::Song},
                     randomSource);
  // The output folder inside the song folder is not read for songs: the
  // copy there is no new track, and with refresh the song is copied again.
  test::ScriptedConsole second("");
  const RunOptions refresh{.Refresh = true, .Mode = MusicMode::Song};
  const Tally counts =
      tallyOf(processMusicFolder(second.console, (folder / "songs").string(), out, refresh, randomSource));
  EXPECT_NE(second.out.str().find("\n  Read 1 audio file(s)\n"), std::string::npos) << second.out.str();
  EXPECT_EQ(test::readFile(folder / "songs/REZA_Out/QQW_Name the song^^_Hello.mp3"), song);
  EXPECT_EQ(test::readFile(folder / "songs/song.mp3"), song);
  EXPECT_EQ(counts.Written, 1);
  // Had the earlier copy been read as a track, it could have become the source for its own name,
  // and copyFile refuses to copy a file onto itself.
  EXPECT_EQ(counts.Failed, 0);
}

}  // namespace
}  // namespace vg
