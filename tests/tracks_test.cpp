/*
 * Works out, case by case, which title, artist and album a song ends up with, starting from the
 * string helpers and going on to whole files and folders. The helper tests are tables of text in
 * and text out. The reading tests put real, damaged or fake audio into a temporary folder and
 * compare what readTrack returns, mostly through expectTrack. Many of those files have a name of
 * the form "artist - title", so that a failed or unusable tag shows up as the name's words in the
 * result. The last tests check which files a folder walk takes as songs, and in what order.
 */
#include "tracks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "audio_support.h"
#include "image_support.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// A separator needs spaces (or underscores) around the dash, so "Adele-Hello" is all title.
// Leading numbers go when they look like a track number: "99 Red Balloons" loses its 99, while the
// four digits of "1234 Title" stay. With three parts, as in "A - B - C", the third is dropped.
TEST(ParseFilename, ArtistDashTitle) {
  const struct {
    std::string stem, artist, title;
  } cases[] = {
      {"Adele - Hello", "Adele", "Hello"},
      {"01 - Hello", "", "Hello"},
      {"Track_03_-_Adele_-_Hello", "Adele", "Hello"},
      {"A - B - C", "A", "B"},
      {"Adele-Hello", "", "Adele-Hello"},
      {"99 Red Balloons", "", "Red Balloons"},
      {"1234 Title", "", "1234 Title"},
      {"Adele \u2013 Hello", "Adele", "Hello"},
      {"track7. Adele \u2014 Hello", "Adele", "Hello"},
      {"01 - ", "", ""},
      {"Caf\xE9 - Song", "Caf\xE9", "Song"},  // not UTF-8: the byte stays
  };
  for (const auto& c : cases) {
    const NameParts parts = parseFilename(c.stem);
    EXPECT_EQ(parts.Artist, c.artist) << c.stem;
    EXPECT_EQ(parts.Title, c.title) << c.stem;
  }
}

// Both cleaners get the same text, and in this table they differ only in the leading article,
// which cleanArtist removes. It goes once and only as a whole word: "The A Team" becomes "A Team"
// rather than "Team", and "Theatre of Hate" and "A-ha" stay whole. "With" is cut like "feat.",
// which is why "Stay With Me" is expected to shrink to "Stay".
TEST(CleanNames, RemarksCreditsVersionsAndArticles) {
  const struct {
    std::string text, title, artist;
  } cases[] = {
      {"Hello (Remastered 2015) [Live]", "Hello", "Hello"},
      {"Hello - Remastered 2011", "Hello", "Hello"},
      {"Hello \u2013 Radio Edit", "Hello", "Hello"},
      {"Hello feat. Someone", "Hello", "Hello"},
      {"Hello FT Someone", "Hello", "Hello"},
      {"Stay With Me", "Stay", "Stay"},
      {"Beyond_The_Sea", "Beyond The Sea", "Beyond The Sea"},
      {"  Lots \t of\u00A0 space  ", "Lots of space", "Lots of space"},
      {"The Beatles", "The Beatles", "Beatles"},
      {"THE WHO", "THE WHO", "WHO"},
      {"A Tribe Called Quest", "A Tribe Called Quest", "Tribe Called Quest"},
      {"An Horse", "An Horse", "Horse"},
      {"Theatre of Hate", "Theatre of Hate", "Theatre of Hate"},
      {"A-ha", "A-ha", "A-ha"},
      {"The A Team", "The A Team", "A Team"},
      {"Live - Live", "Live", "Live"},
      {"(Intro)", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanTitle(c.text), c.title) << c.text;
    EXPECT_EQ(cleanArtist(c.text), c.artist) << c.text;
  }
}

// Blank text counts as a track number, so a blank tag can be passed over by the same test as "07".
TEST(TrackNumbers, OneToThreeDigitsOrBlank) {
  for (const char* yes : {"07", "123", " 3 ", "", "  "}) EXPECT_TRUE(looksLikeTrackNo(yes)) << yes;
  // Four digits are refused, which keeps a title such as "1999" usable. The last entry is a digit
  // outside ASCII and does not count as one here.
  for (const char* no : {"1999", "7a", "No. 5", "\u0663"}) EXPECT_FALSE(looksLikeTrackNo(no)) << no;
  // The first text is held against each of the other two, ignoring case and outer spaces, and one
  // match is enough.
  EXPECT_TRUE(artistLooksLikeTitle(" adele ", "", "ADELE"));
  EXPECT_TRUE(artistLooksLikeTitle("Adele", "adele", ""));
  EXPECT_FALSE(artistLooksLikeTitle("Hello", "Adele", "Adele"));
  // Blank equals blank, yet it must not count as a match, or a song without any names would be
  // treated as mislabelled.
  EXPECT_FALSE(artistLooksLikeTitle("", "", ""));
}

// An empty string here means that the field must come back empty, not that it is left unchecked.
struct Expected {
  std::string title, artist, album;
};

// Reads the file anew on each call, so a test may rewrite a path and check it again. IsAudio and
// HasCover are not compared here; tests that need them call readTrack themselves.
void expectTrack(const fs::path& path, const Expected& expected) {
  const Track track = readTrack(path.string());
  EXPECT_EQ(track.Path, path.string());
  EXPECT_EQ(track.Title, expected.title) << path;
  EXPECT_EQ(track.Artist, expected.artist) << path;
  EXPECT_EQ(track.Album, expected.album) << path;
}

// The same tags go into eight containers and must come out alike. The article in the artist and
// the spaces around the album show that tag texts are cleaned too, not just file names.
TEST(ReadTrack, TagsOfEveryFormat) {
  test::TempFolder folder;
  const test::AudioTags tags{"Hey Jude", "The Beatles", " Single ", ""};
  for (const std::string name : {"a.mp3", "a.m4a", "a.flac", "a.ogg", "a.opus", "a.wav", "a.wma", "a.aiff"}) {
    test::AudioTags these = tags;
    // ffmpeg's AIFF writer leaves ID3v2 tags out unless it is told to write them.
    if (name == "a.aiff") these.extraArguments = "-write_id3v2 1";
    test::makeAudio(folder / name, these);
    expectTrack(folder / name, {"Hey Jude", "Beatles", "Single"});
    EXPECT_TRUE(readTrack((folder / name).string()).IsAudio) << name;
  }
  test::makeAudio(folder / "v24.mp3", {"Hey Jude", "The Beatles", "", "-id3v2_version 4"});
  expectTrack(folder / "v24.mp3", {"Hey Jude", "Beatles", ""});
  // With ID3v2 switched off, the ID3v1 block at the end of the file is the tag left to read.
  test::makeAudio(folder / "v1.mp3", {"Hey Jude", "The Beatles", "", "-write_id3v2 0 -write_id3v1 1"});
  expectTrack(folder / "v1.mp3", {"Hey Jude", "Beatles", ""});

  // ID3v2.2, which ffmpeg does not write: three-letter frames before the audio.
  test::makeAudio(folder / "plain.mp3", {"", "", "", "-write_id3v2 0"});
  // A frame is a three-letter id, a three-byte size with the high byte first, and the text behind
  // one encoding byte, where 0 means Latin-1. The size counts that byte: "Hey Jude" has 8 letters,
  // so the size bytes are 0, 0, 9. The top size byte is fixed at 0, which suits texts below 64
  // KiB.
  const auto frame = [](const std::string& id, const std::string& text) {
    const std::size_t size = text.size() + 1;
    return id + std::string{0, static_cast<char>(size >> 8), static_cast<char>(size & 0xFF), 0} + text;
  };
  const std::string frames =
      frame("TT2", "Hey Jude") + frame("TP1", "The Beatles") + frame("TAL", "Past Masters");
  // The tag size is stored with seven bits to a byte, so writing just its last byte works while
  // the frames stay under 128 bytes. Here they take 15 + 18 + 19 = 52. The explicit length of 9 is
  // needed because the literal holds zero bytes, which would otherwise end the string early.
  const std::string header = std::string("ID3\x02\x00\x00\x00\x00\x00", 9) + static_cast<char>(frames.size());
  test::writeFile(folder / "v22.mp3", header + frames + test::readFile(folder / "plain.mp3"));
  expectTrack(folder / "v22.mp3", {"Hey Jude", "Beatles", "Past Masters"});
}

// The tag and the file name are weighed field by field. A title of "07" and an artist of "3" look
// like track numbers, so both fall back to the name, but "1999" is kept as a title. Where title
// and artist tags are the same, the artist is kept and the title comes from the name.
TEST(ReadTrack, FileNameStandsInForMissingOrOddTags) {
  test::TempFolder folder;
  const struct {
    std::string name;
    test::AudioTags tags;
    Expected expected;
  } cases[] = {
      {"Adele - Hello.mp3", {}, {"Hello", "Adele", ""}},
      {"01 - Hello.ogg", {}, {"Hello", "", ""}},
      {"Track_03_-_Adele_-_Hello.flac", {}, {"Hello", "Adele", ""}},
      {"99 Red Balloons.mp3", {}, {"Red Balloons", "", ""}},
      {"Adele - Number.mp3", {"07", "3"}, {"Number", "Adele", ""}},
      {"Adele - Year.mp3", {"1999", "Adele"}, {"1999", "Adele", ""}},
      {"Hello.mp3", {"Adele", "Adele"}, {"Hello", "Adele", ""}},
      {"Adele - Hello (Live).mp3", {"Adele", "Adele"}, {"Hello", "Adele", ""}},
      {"Adele - Skyfall.m4a", {"Hello"}, {"Hello", "Adele", ""}},
      {"01 - .mp3", {}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    test::makeAudio(folder / c.name, c.tags);
    expectTrack(folder / c.name, c.expected);
  }
  // Files that are not audio, empty, cut short or gone are named from their names.
  test::writeFile(folder / "Adele - Text.mp3", "this is not audio at all");
  test::writeFile(folder / "Adele - Empty.flac", "");
  const std::string ogg = test::readFile(folder / "01 - Hello.ogg");
  // Sixty bytes still begin with the Ogg signature, and that is enough for IsAudio at the end of
  // this test. Title and artist then come from the new file name.
  test::writeFile(folder / "Adele - Cut.ogg", ogg.substr(0, 60));
  expectTrack(folder / "Adele - Text.mp3", {"Text", "Adele", ""});
  expectTrack(folder / "Adele - Empty.flac", {"Empty", "Adele", ""});
  expectTrack(folder / "Adele - Cut.ogg", {"Cut", "Adele", ""});
  expectTrack(folder / "Adele - Gone.wav", {"Gone", "Adele", ""});
  // Only the cut one is audio still.
  EXPECT_FALSE(readTrack((folder / "Adele - Text.mp3").string()).IsAudio);
  EXPECT_FALSE(readTrack((folder / "Adele - Empty.flac").string()).IsAudio);
  EXPECT_TRUE(readTrack((folder / "Adele - Cut.ogg").string()).IsAudio);
}

// The rows pair placeholders with names that merely begin like them: "Unknown" is dropped as an
// artist, but "Unknown Pleasures" is a title, and "Various Positions" is not a compilation's
// "Various Artists".
TEST(ReadTrack, NamesAsTheHostWroteThem) {
  const struct {
    std::string name, title, artist;
  } cases[] = {
      // Written on a Mac: letters and accents apart (NFD).
      {"De\u0301ja\u0300 Vu.mp3", "D\u00E9j\u00E0 Vu", ""},
      {"Sigur Ro\u0301s - Hoppi\u0301polla.mp3", "Hopp\u00EDpolla", "Sigur R\u00F3s"},
      // An old Latin-1 copy of a name.
      {"Bj\xF6rk - J\xF3ga.mp3", "J\u00F3ga", "Bj\u00F6rk"},
      // A ripper's placeholders name nothing.
      {"Track 01.mp3", "", ""},
      {"Audio Track 04.wav", "", ""},
      {"01.mp3", "", ""},
      {"Unknown Artist - Track 07.flac", "", ""},
      {"Unknown - Hello.mp3", "Hello", ""},
      {"Trackside - Unknown Pleasures.mp3", "Unknown Pleasures", "Trackside"},
      // Nor does a compilation's.
      {"Various Artists - Hello.mp3", "Hello", ""},
      {"VA - Hello.mp3", "Hello", ""},
      {"Various Positions - Hallelujah.mp3", "Hallelujah", "Various Positions"},
  };
  for (const auto& c : cases) {
    // The bytes are made the same way for each row and only the name changes, so the expected
    // title and artist have to come from the name.
    const Track track = readTrackData(test::songBytes(100), c.name);
    EXPECT_EQ(track.Title, c.title) << c.name;
    EXPECT_EQ(track.Artist, c.artist) << c.name;
    EXPECT_EQ(track.Name, c.name);  // the name on disk keeps its bytes
  }

  test::TempFolder folder;
  // The same placeholders are passed over when they stand in tags, and the file name fills both
  // fields.
  test::makeAudio(folder / "Adele - Hello.mp3", {"Track 01", "Unknown Artist"});
  expectTrack(folder / "Adele - Hello.mp3", {"Hello", "Adele", ""});
  // Each round overwrites the same two files. The first name offers an artist to put in the
  // compilation's place; "b.mp3" offers none, so the artist must stay empty rather than show the
  // placeholder.
  for (const std::string compilation : {"Various Artists", "various", "VA"}) {
    test::makeAudio(folder / "Adele - Hello.mp3", {"Hello", compilation});
    expectTrack(folder / "Adele - Hello.mp3", {"Hello", "Adele", ""});
    test::makeAudio(folder / "b.mp3", {"Hello", compilation});
    expectTrack(folder / "b.mp3", {"Hello", "", ""});
  }
  // Tags written with separate accents must come out composed, just as file names do.
  test::makeAudio(folder / "a.mp3", {"Zu\u0308rich", "Sigur Ro\u0301s"});
  expectTrack(folder / "a.mp3", {"Z\u00FCrich", "Sigur R\u00F3s", ""});
}

// Strings with zero bytes carry an explicit length, and some literals are split because a hex
// escape swallows following hex digits: "\x20" right before "ftyp" would take the "f" along. For a
// frame the bits after the sync decide: E8 has a reserved version and layer, and F0 holds the bit
// rate index 15, which is not allowed. An MP4 box size of 0 means up to the end and 1 means that a
// 64-bit size follows, while 5 is less than the 8-byte box header.
TEST(LooksLikeAudio, SignaturesAndFrames) {
  const struct {
    std::string label, start;
    bool audio;
  } cases[] = {
      {"empty", "", false},
      {"text", "this is not audio at all", false},
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), false},
      {"PNG", std::string("\x89PNG\r\n\x1A\n", 8), false},
      {"ID3", "ID3\x04", true},
      {"FLAC", "fLaC", true},
      {"Ogg", "OggS", true},
      {"MP4",
       std::string("\x00\x00\x00\x20"
                   "ftypM4A ",
                   12),
       true},
      {"WAV", std::string("RIFF\x24\x08\x00\x00WAVE", 12), true},
      {"AIFF",
       std::string("FORM\x00\x00\x10\x00"
                   "AIFF",
                   12),
       true},
      {"ASF", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16), true},
      {"MP3 frame", "\xFF\xFB\x90\x64", true},
      {"MP3 frame after junk", std::string(300, '\0') + "\xFF\xFB\x90\x64", true},
      {"AAC frame", "\xFF\xF1\x50\x80", true},
      {"AAC frame, MPEG-2", "\xFF\xF9\x90\x64", true},
      {"reserved version and layer", "\xFF\xE8\x90\x64", false},
      {"bad bit rate", "\xFF\xFB\xF0\x64", false},
      {"MP4 beginning with its movie, 64-bit size",
       std::string("\x00\x00\x00\x01moov\x00\x00\x00\x00\x00\x00\x00\x4D", 16), true},
      {"MP4 beginning with its media data", std::string("\x00\x01\x00\x00mdat", 8), true},
      {"MP4 beginning with padding",
       std::string("\x00\x00\x00\x08"
                   "free"
                   "\x00\x00\x00\x08"
                   "wide",
                   16),
       true},
      {"MP4 box running to the end", std::string("\x00\x00\x00\x00moov", 8), true},
      {"no box is 5 bytes long", std::string("\x00\x00\x00\x05moov", 8), false},
      {"ADIF AAC", std::string("ADIF\x00\x3E\x80\x00", 8), true},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeAudio(c.start), c.audio) << c.label;
}

TEST(ReadTrack, AudioWhoseFirstBytesSayLittleIsReadAsAudio) {
  // Test files of other programs: TagLib's MP4 that begins with its movie
  // box, in a 64-bit size, and Quod Libet's AAC stream with an ADIF
  // header (tests/fixtures/audio/README.md).
  test::TempFolder folder;
  // Each fixture is copied under a name that supplies an artist and keeps its own extension. The
  // title is not compared.
  for (const char* fixture : {"64bit.mp4", "adif.aac"}) {
    const std::string name = std::string("Adele - Hello") + fs::path(fixture).extension().string();
    test::writeFile(folder / name, test::readFile(fs::path(VINEGRID_AUDIO_FIXTURES) / fixture));
    const Track track = readTrack((folder / name).string());
    EXPECT_TRUE(track.IsAudio) << fixture;
    EXPECT_EQ(track.Artist, "Adele") << fixture;
  }
  // An MP3 whose first frame comes after more junk than is looked at: the
  // tag reader finds its sound. Junk alone is still no audio.
  test::makeAudio(folder / "song.mp3", {"Hello", "Adele"});
  const std::string song = test::readFile(folder / "song.mp3");
  // FF FB opens an MPEG-1 Layer III frame without a checksum. Cutting there removes the tag at the
  // front, which would otherwise give the file away as audio.
  const std::size_t frames = song.find("\xFF\xFB");
  ASSERT_NE(frames, std::string::npos);
  // One hundred bytes more than the signature check looks at, so the first frame lies beyond its
  // reach.
  const std::string junk(audioSniffBytes + 100, '\0');
  test::writeFile(folder / "Adele - Late.mp3", junk + song.substr(frames));
  EXPECT_TRUE(readTrack((folder / "Adele - Late.mp3").string()).IsAudio);
  test::writeFile(folder / "Adele - Junk.mp3", junk);
  EXPECT_FALSE(readTrack((folder / "Adele - Junk.mp3").string()).IsAudio);
}

TEST(ReadTrack, CoversOver2000Bytes) {
  test::TempFolder folder;
  const std::string jpeg = test::noiseJPEG(64, 64);
  // A smaller picture would fall under the size limit, and the checks below would fail for the
  // wrong reason.
  ASSERT_GT(jpeg.size(), 2000u);
  test::writeFile(folder / "cover.jpg", jpeg);
  for (const std::string name : {"c.mp3", "c.flac", "c.m4a"}) {
    test::makeAudio(folder / name, {"Hello", "Adele", "", "", (folder / "cover.jpg").string()});
    const Track track = readTrack((folder / name).string());
    EXPECT_TRUE(track.HasCover) << name;
  }

  // The limit is tested from both sides: 2000 bytes are no cover and 2001 are. The last size, 50
  // MiB, shows that a huge picture does not keep the title from being read.
  for (const std::size_t bytes : {std::size_t{2000}, std::size_t{2001}, std::size_t{50} << 20}) {
    const fs::path path = folder / ("cover" + std::to_string(bytes) + ".mp3");
    test::makeAudio(path, {"Hello", "Adele"});
    test::addMp3Picture(path, bytes);
    const Track track = readTrack(path.string());
    EXPECT_EQ(track.Title, "Hello");
    EXPECT_EQ(track.HasCover, bytes > 2000) << bytes;
  }
}

TEST(ReadTrack, AnAsfHeaderClaimingMoreThanItHoldsIsNotBelieved) {
  test::TempFolder folder;
  const std::string damaged = test::readFile(fs::path(VINEGRID_AUDIO_FIXTURES) / "slow-asf-header.wma");
  // Stops the test if the fixture is not the expected file, since a shortened one might no longer
  // hold the damage that is tested.
  ASSERT_EQ(damaged.size(), 5390u);
  test::writeFile(folder / "Adele - Hello.wma", damaged);
  // The one-second limit covers both reads together, the one from disk and the one from memory.
  const auto start = std::chrono::steady_clock::now();
  expectTrack(folder / "Adele - Hello.wma", {"Hello", "Adele", ""});  // named from the file name
  EXPECT_EQ(readTrackData(damaged, "Adele - Hello.wma").Title, "Hello");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  // A sound one reads the same from a file and from memory.
  test::makeAudio(folder / "b.wma", {"Hey Jude", "The Beatles", "Single"});
  expectTrack(folder / "b.wma", {"Hey Jude", "Beatles", "Single"});
  const Track fromMemory = readTrackData(test::readFile(folder / "b.wma"), "b.wma");
  EXPECT_EQ(fromMemory.Title, "Hey Jude");
  EXPECT_EQ(fromMemory.Artist, "Beatles");
}

TEST(ReadTrack, HugeTagTextsAreCutBeforeTheyAreCleaned) {
  test::TempFolder folder;
  const fs::path path = folder / "Adele - Hello.mp3";
  test::makeAudio(path);
  // The word stands behind 100,000 spaces. Trimming first would find it; cutting first leaves
  // nothing but blanks, so the title falls back to the file name.
  test::setTag(path, "TITLE", {std::string(100000, ' ') + "Skyfall"});
  // The accented letter takes two bytes in UTF-8, so 510 brackets fit beside it within 512 bytes.
  test::setTag(path, "ARTIST", {"\u00C9" + std::string(100000, '(')});
  const auto start = std::chrono::steady_clock::now();
  const Track track = readTrack(path.string());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(track.Title, "Hello");                            // the title's first 512 bytes are blank
  EXPECT_EQ(track.Artist, "\u00C9" + std::string(510, '('));  // cut after whole characters
}

TEST(ReadTrack, TheFirstOfSeveralArtistsLeads) {
  test::TempFolder folder;
  for (const std::string name : {"two.mp3", "two.flac", "two.ogg", "two.m4a"}) {
    test::makeAudio(folder / name, {"Silence"});
    // Replaces the artist with two values under one key and leaves the title from makeAudio in
    // place.
    test::setTag(folder / name, "ARTIST", {"piman", "jzig"});
    expectTrack(folder / name, {"Silence", "piman", ""});
  }
}

#ifndef _WIN32
// A backslash is an ordinary character in POSIX file names, so neither the title nor Name may be
// split at it.
TEST(ReadTrack, NamesOnPosixHoldBackslashes) {
  test::TempFolder folder;
  test::writeFile(folder / "Queen - Radio\\Gaga.mp3", "not audio");
  expectTrack(folder / "Queen - Radio\\Gaga.mp3", {"Radio\\Gaga", "Queen", ""});
  EXPECT_EQ(collectTracks(folder.text()).at(0).Name, "Queen - Radio\\Gaga.mp3");
}

TEST(CollectTracks, NamedPipesAreNoSongs) {
  test::TempFolder folder;
  test::writeFile(folder / "Adele - Skyfall.mp3", "");
  // Opening a pipe that has no writer blocks, so a walk that tried to read this one would hang
  // instead of failing. The assertion makes sure that the pipe is really there.
  ASSERT_EQ(::mkfifo((folder / "Adele - Hello.mp3").c_str(), 0600), 0);
  const std::vector<Track> tracks = collectTracks(folder.text());
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].Title, "Skyfall");
  EXPECT_EQ(countTracks(folder.text()), 1u);
  // One that stands where a song was found is not read either.
  EXPECT_EQ(readTrack((folder / "Adele - Hello.mp3").string()).Title, "Hello");
}
#endif

TEST(CollectTracks, AudioFilesInWalkOrder) {
  test::TempFolder folder;
  std::vector<std::string> files = {"b.mp3",         ".hidden.mp3", "notes.txt", "SONG.MP3",
                                    ".music/x.opus", "sub/a.flac",  "cover.jpg", "c.Wav"};
  // Names sort by their bytes, with "." before capitals and capitals before small letters, and a
  // folder takes its place among the files by its own name. The hidden file is left out, but the
  // hidden folder is entered.
  std::vector<std::string> expected = {"x.opus", "SONG.MP3", "b.mp3", "c.Wav", "a.flac"};
#ifndef _WIN32
  // Names that differ only in case name one file under Windows.
  files.push_back("B.mp3");
  // "B" sorts after ".music" and before "SONG.MP3", hence the second place.
  expected.insert(expected.begin() + 1, "B.mp3");
#endif
  // The files are empty, so the extension alone decides what counts as a song, in either case.
  for (const std::string& name : files) test::writeFile(folder / name, "");
  std::vector<std::string> names;
  for (const Track& track : collectTracks(folder.text()))
    names.push_back(fs::path(track.Path).filename().string());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(countTracks(folder.text()), expected.size());
  EXPECT_TRUE(collectTracks((folder / "missing").string()).empty());
}

}  // namespace
}  // namespace vg
