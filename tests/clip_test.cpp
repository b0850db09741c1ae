/*
 * Checks the making of clips from songs at three depths. The choice of a window is tested on
 * made-up loudness profiles and the summary line on plain numbers, with no audio involved. The
 * other tests build whole songs, as files through ffmpeg or as WAV bytes in memory, and put them
 * through makeClip or makeClipOfBytes. Their clips are then judged by the window reported and
 * often by the sound too, measured by the test support or decoded again with AudioStream. File
 * tests keep their songs in a TempFolder of their own, so no test depends on another.
 */
#include "clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <set>

#include "audio_stream.h"
#include "audio_support.h"
#include "platform.h"
#include "support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

// A profile of `seconds` of sound at one level, with `loud` seconds
// louder from `loudFrom`, after `silence` seconds of silence; each block's
// energy is that of the 400 ms ending with it, as a song's measure gives.
LoudnessProfile profileOf(double seconds, double loudFrom = 0, double loud = 0, double silence = 0) {
  // Ten blocks make a second, so 12 s of sound after 3 s of silence gives 150 blocks. The silence
  // comes on top of `seconds`, but loudFrom counts from the start of the profile, silence
  // included.
  const auto blocks = static_cast<std::size_t>(std::lround((seconds + silence) * 10));
  std::vector<float> level;
  for (std::size_t block = 0; block < blocks; ++block) {
    const double time = static_cast<double>(block) / 10;
    level.push_back(time < silence ? 0.0f : time >= loudFrom && time < loudFrom + loud ? 1.0f : 0.01f);
  }
  LoudnessProfile profile;
  for (std::size_t block = 0; block < blocks; ++block) {
    float sum = 0;
    // Near the start there are fewer than four blocks to add, yet the sum is still divided by 4,
    // as if silence came before. Block 0 at level 0.01 gets 0.0025. In the same way a loud part
    // reaches its full energy only in its fourth block.
    for (std::size_t back = 0; back < 4 && back <= block; ++back) sum += level[block - back];
    profile.Energy.push_back(sum / 4);
  }
  // Both bounds are block numbers, the end being one past the last sounding block. With no sound
  // at all they meet: 30 s of silence gives 300 and 300, an empty range.
  profile.FirstSounding = static_cast<std::size_t>(std::lround(silence * 10));
  profile.EndSounding = blocks;
  profile.Seconds = seconds + silence;
  return profile;
}

TEST(ChooseWindow, TheLoudestPartOfTheMiddleOrTheWholeOfAShortSong) {
  // Where the expected numbers come from: the middle of 240 s runs from 60 to 180 s, so a loud
  // intro gives the window at 60 and a part loud from 170 s gives 160 to 180. A window too long
  // for the middle half is centred in the song: 40 s of 60 starts at (60 - 40) / 2 = 10, and 20 s
  // of 35 starts at 7.5.
  const struct {
    const char* what;
    LoudnessProfile profile;
    double seconds;
    // The window already taken, which the next one must not overlap; empty for a first choice.
    std::optional<ClipWindow> away;
    // Empty where there is nothing to choose: a silent song, or a short one whose whole length was
    // already taken.
    std::optional<ClipWindow> window;
  } cases[] = {
      {"a chorus at 100 s of 240", profileOf(240, 100, 30), 20, {}, ClipWindow{100, 20}},
      // The loudest part of all is in the first quarter: the middle is searched only.
      {"loud intro", profileOf(240, 10, 30), 20, {}, ClipWindow{60, 20}},
      {"loud in the last quarter", profileOf(240, 170, 30), 20, {}, ClipWindow{160, 20}},
      // 75 % of 100 s is 75 s, but the last 10 s are never taken.
      {"loud at the end of a short middle", profileOf(50, 33, 17), 5, {}, ClipWindow{32.5, 5}},
      {"shorter than the clip", profileOf(15), 20, {}, ClipWindow{0, 15}},
      {"shorter than the clip and 20 s", profileOf(35, 0, 5), 20, {}, ClipWindow{7.5, 20}},
      {"leading silence left out", profileOf(12, 0, 0, 3), 20, {}, ClipWindow{3, 12}},
      {"middle half shorter than the clip", profileOf(60, 50, 10), 40, {}, ClipWindow{10, 40}},
      {"silence", profileOf(0, 0, 0, 30), 20, {}, std::nullopt},
      {"the next loudest", profileOf(240, 100, 30), 20, ClipWindow{100, 20}, ClipWindow{120, 20}},
      {"nothing else in a short song", profileOf(15), 20, ClipWindow{0, 15}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ClipWindow> window = chooseWindow(c.profile, c.seconds, c.away);
    ASSERT_EQ(window.has_value(), c.window.has_value()) << c.what;
    // Both are empty here, since the line above stops the test if only one is.
    if (!window) continue;
    // Blocks are 0.1 s long, so this allows half a block and a little for rounding.
    EXPECT_NEAR(window->Start, c.window->Start, 0.051) << c.what;
    EXPECT_NEAR(window->Length, c.window->Length, 0.051) << c.what;
    if (c.away) {
      // Touching is allowed: after 100 to 120 s the next window may start at exactly 120 s.
      EXPECT_TRUE(window->Start >= c.away->end() || window->end() <= c.away->Start) << c.what;
    }
  }
}

// Times are cut to whole seconds, not rounded: 72.4 + 20 = 92.4 s shows as 1:32 and 245.9 s as
// 4:05. Hours appear only once they are needed. The gain bears a true minus sign (U+2212), and one
// that rounds to zero shows as +0.0, so -0.04 must not come out as minus zero.
TEST(ClipSummary, TimesAndLevel) {
  EXPECT_EQ(clipSummary({72.4, 20}, 245.9, -4.24), "clip 1:12\u20131:32 of 4:05, levelled \u22124.2 dB");
  EXPECT_EQ(clipSummary({0, 9.5}, 9.5, 3.05), "clip 0:00\u20130:09 of 0:09, levelled +3.0 dB");
  EXPECT_EQ(clipSummary({3600, 20}, 7300, -0.04), "clip 1:00:00\u20131:00:20 of 2:01:40, levelled +0.0 dB");
}

// Songs in every kind of file the song side reads, each quiet but for a
// loud chorus from 80 to 110 s: the clip is that chorus, 20 s long, at
// -16 LUFS with its true peak under -1 dBTP as ffmpeg measures the MP3, in
// 44.1 kHz stereo, with no tag.
TEST(MakeClip, TheLoudPartOfEveryKindOfSongLevelled) {
  test::TempFolder folder;
  const struct {
    const char* name;
    int rate, channels;
  } songs[] = {
      {"song.wav", 44100, 2},  {"mono.flac", 22050, 1}, {"song.opus", 48000, 2}, {"song.wma", 44100, 2},
      {"song.aiff", 44100, 2}, {"song.m4a", 44100, 2},  {"song.mp3", 44100, 2},  {"song.ogg", 32000, 2},
  };
  for (const auto& song : songs) {
    const fs::path path = folder / song.name;
    // The volume is an ffmpeg expression of the time t in seconds: full from 80 to 110 s, 0.03
    // (about -30 dB) elsewhere.
    test::makeSong(path, {.seconds = 150,
                          .volume = "if(between(t,80,110),1,0.03)",
                          .rate = song.rate,
                          .channels = song.channels});
    const Result<Clip> clip = makeClip(pathText(path), {});
    // The text after << is evaluated only when the assertion fails, so error() is not called on a
    // clip that was made.
    ASSERT_TRUE(clip.has_value()) << song.name << ": " << clip.error().text();
    // The chorus lasts 30 s and the clip 20, so any start from 80 to 90 s is right; only the two
    // ends are checked, with 0.1 s to spare.
    EXPECT_GE(clip->Window.Start, 79.9) << song.name;
    EXPECT_LE(clip->Window.end(), 110.1) << song.name;
    EXPECT_NEAR(clip->SongSeconds, 150, 0.1) << song.name;
    const fs::path out = folder / (std::string(song.name) + ".clip.mp3");
    test::writeFile(out, clip->MP3);
    const test::AudioMeasure measure = test::measureAudio(out);
    EXPECT_NEAR(measure.seconds, 20, 0.1) << song.name;
    EXPECT_NEAR(measure.loudness, -16, 1) << song.name;
    EXPECT_LE(measure.truePeak, -1) << song.name;
    EXPECT_EQ(measure.rate, 44100) << song.name;
    EXPECT_EQ(measure.channels, 2) << song.name;
    // Only the encoder's own header, which names the encoder.
    EXPECT_EQ(measure.tags, "tag:encoder=lame3.100\n") << song.name;
  }
}

TEST(MakeClip, ShortSongsSharpPeaksAndTheHostsStarts) {
  test::TempFolder folder;
  // Three seconds of silence, then ten of sound, then two of silence.
  const fs::path shortSong = folder / "short.wav";
  // Sound from 3 to 13 s only, so the clip should be those ten seconds, without the silence on
  // either side.
  test::makeSong(shortSong, {.seconds = 15, .volume = "if(between(t,3,13),1,0)"});
  const Result<Clip> whole = makeClip(pathText(shortSong), {});
  ASSERT_TRUE(whole.has_value()) << whole.error().text();
  EXPECT_NEAR(whole->Window.Start, 3, 0.15);
  // The slack is wider here because a 400 ms measure can still hold some sound 0.3 s after the
  // sound has stopped.
  EXPECT_NEAR(whole->Window.Length, 10, 0.35);
  // Sound to the very end is kept to the end.
  test::makeSong(folder / "end.wav", {.seconds = 12});
  const Result<Clip> toTheEnd = makeClip(pathText(folder / "end.wav"), {});
  ASSERT_TRUE(toTheEnd.has_value()) << toTheEnd.error().text();
  EXPECT_NEAR(toTheEnd->Window.Start, 0, 0.001);
  EXPECT_NEAR(toTheEnd->Window.Length, 12, 0.01);

  // Bursts of 5 ms a second: the peak ceiling holds the clip under -16 LUFS.
  const fs::path clicks = folder / "clicks.wav";
  test::makeSong(clicks, {.seconds = 60, .volume = "if(lt(mod(t,1),0.005),1,0.001)"});
  const Result<Clip> held = makeClip(pathText(clicks), {});
  ASSERT_TRUE(held.has_value()) << held.error().text();
  test::writeFile(folder / "clicks.mp3", held->MP3);
  const test::AudioMeasure measure = test::measureAudio(folder / "clicks.mp3");
  // Well short of the -16 LUFS aimed at, as raising the gain further would push the bursts over
  // the ceiling. The two peak checks below then show that the gain does go nearly up to that
  // ceiling, to between -3 and -1 dBTP.
  EXPECT_LT(measure.loudness, -20);
  EXPECT_LE(measure.truePeak, -1);
  EXPECT_GT(measure.truePeak, -3);

  const fs::path song = folder / "song.flac";
  test::makeSong(song, {.seconds = 150, .volume = "if(between(t,80,110),1,0.03)"});
  // A start given by the caller overrides the search: 30 s lies in the quiet part, which the
  // search would not choose.
  const Result<Clip> at = makeClip(pathText(song), {.Start = 30.0});
  ASSERT_TRUE(at.has_value()) << at.error().text();
  EXPECT_NEAR(at->Window.Start, 30, 0.001);
  // The quiet verse, levelled up as far as its peaks let it.
  EXPECT_GT(at->GainDB, 15);
  // 145 + 20 s would run past the end of the 150 s song, so the window moves back to 150 - 20 =
  // 130 s and keeps its length.
  const Result<Clip> late = makeClip(pathText(song), {.Start = 145.0});
  ASSERT_TRUE(late.has_value()) << late.error().text();
  EXPECT_NEAR(late->Window.Start, 130, 0.001);
  // A start at the very end is refused, not moved back as 145 s is above.
  const Result<Clip> past = makeClip(pathText(song), {.Start = 150.0});
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error().Reason, "the song is only 2:30 long");
  // Taking out 85 to 105 s leaves just 5 s of the loud part on either side, too little for a 20 s
  // clip. The test therefore asks only that the two windows do not overlap.
  const Result<Clip> later = makeClip(pathText(song), {.Away = ClipWindow{85, 20}});
  ASSERT_TRUE(later.has_value()) << later.error().text();
  EXPECT_TRUE(later->Window.end() <= 85 || later->Window.Start >= 105) << later->Window.Start;
}

TEST(MakeClip, WhatCannotBeDecodedSaysWhy) {
  test::TempFolder folder;
  test::makeSong(folder / "whole.m4a", {.seconds = 30});
  test::makeSong(folder / "silent.wav", {.seconds = 30, .volume = "0"});
  const std::string m4a = test::readFile(folder / "whole.m4a");
  // The first third of the bytes of a good file, so the container breaks off partway.
  test::writeFile(folder / "cut.m4a", m4a.substr(0, m4a.size() / 3));
  const struct {
    const char* name;
    // Left empty for cut.m4a and silent.wav, which are already in the folder, and for empty.mp3,
    // which is meant to have no bytes.
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty.mp3", "", "it is empty"},
      {"text.mp3", "These are the lyrics, not the song.\n", "it is not audio in a form this program reads"},
      {"cut.m4a", {}, "it is not audio in a form this program reads"},
      {"silent.wav", {}, "it holds nothing but silence"},
  };
  for (const auto& c : cases) {
    const fs::path path = folder / c.name;
    // Writes only the files not made above; without the check, cut.m4a and silent.wav would be
    // overwritten with nothing and would no longer test what their rows say.
    if (!fs::exists(path)) test::writeFile(path, c.bytes);
    const Result<Clip> clip = makeClip(pathText(path), {});
    ASSERT_FALSE(clip.has_value()) << c.name;
    EXPECT_EQ(clip.error().Reason, c.reason) << c.name;
    EXPECT_EQ(clip.error().Path, pathText(path)) << c.name;
  }
}

// The power of `frequency` in `count` frames of the left channel of
// `frames` (interleaved stereo at streamRate) from `first`: Goertzel's filter.
double tonePower(const std::vector<float>& frames, std::size_t first, std::size_t count, double frequency) {
  // The caller must see to it that first + count frames exist, as nothing here checks it. The
  // result is not divided by the count, so only powers taken over equally many frames can be
  // compared.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / streamRate);
  double previous = 0, before = 0;
  for (std::size_t frame = first; frame < first + count; ++frame) {
    // Frames are interleaved, so the frame number times the channel count lands on the left
    // sample.
    const double next = frames[frame * streamChannels] + coefficient * previous - before;
    before = previous;
    previous = next;
  }
  // The squared magnitude comes straight from the last two states of the filter, with no need for
  // the phase or a square root.
  return previous * previous + before * before - coefficient * previous * before;
}

// A tone of 1 kHz with a marker of 3 kHz from 30 to 31 s, in every kind of
// file the song side reads: a clip asked to start at 29.5 s holds the
// marker from 0.5 to 1.5 s, however the container seeks.
TEST(MakeClip, AChosenStartLandsWhereAskedInEveryKindOfSong) {
  test::TempFolder folder;
  const struct {
    const char* name;
    const char* encoder;
    int rate;
  } songs[] = {
      {"song.mp3", "libmp3lame", 44100}, {"song.m4a", "aac", 44100},       {"alac.m4a", "alac", 44100},
      {"song.aac", "aac", 44100},        {"song.flac", "flac", 44100},     {"song.ogg", "libvorbis", 44100},
      {"song.opus", "libopus", 48000},   {"song.wav", "pcm_s16le", 44100}, {"song.wma", "wmav2", 44100},
      {"song.aiff", "pcm_s16be", 44100},
  };
  std::string missing;
  for (const auto& song : songs) {
    SCOPED_TRACE(song.name);
    const std::string encoder = song.encoder;
    // The exit status is that of grep: 0 if the encoder is listed as a whole word, so that aac is
    // not found inside a longer name such as libfdk_aac.
    if (test::hostShell("ffmpeg -hide_banner -encoders 2>/dev/null | grep -qw " + encoder) != 0) {
      missing += " " + encoder;
      continue;
    }
    const fs::path path = folder / song.name;
    // At 30 and 31 s both tones have run through whole numbers of cycles, so the change of pitch
    // makes no jump in the wave. The single quotes keep ffmpeg from reading the commas of the
    // expression as breaks between filters.
    const std::string tone =
        "aevalsrc=exprs='0.5*sin(2*PI*if(between(t,30,31),3000,1000)*t)':s=" + std::to_string(song.rate) +
        ":d=40";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i " + test::shellQuoted(tone) +
                                " -ac 2 -map_metadata -1 -c:a " + encoder +
                                (path.extension() == ".aac" ? " -f adts " : " ") +
                                test::shellQuoted(test::hostPath(path)) + " 2>&1";
    ASSERT_EQ(test::hostShell(command), 0) << command;

    // The clip covers 29.5 to 34.5 s of the song, so the marker at 30 s should be heard 0.5 s in.
    const Result<Clip> clip = makeClip(pathText(path), {.Seconds = 5, .Start = 29.5});
    ASSERT_TRUE(clip.has_value()) << clip.error().text();
    EXPECT_NEAR(clip->Window.Start, 29.5, 0.001);
    auto stream = AudioStream::openBytes(clip->MP3);
    ASSERT_TRUE(stream.has_value()) << stream.error().text();
    std::vector<float> frames;
    for (;;) {
      // The loop relies on read adding to `frames` and giving false once the stream has ended.
      const Result<bool> more = stream->read(frames);
      ASSERT_TRUE(more.has_value()) << more.error().text();
      if (!*more) break;
    }
    // Where the marker outweighs the tone in windows of 10 ms, 2.5 ms apart,
    // each taken at its middle.
    constexpr std::size_t window = streamRate / 100, step = window / 4;
    // The first window where the marker wins sets `from`, and the first one after it where the
    // marker loses sets `to`; later changes are ignored.
    std::optional<double> from, to;
    // Adding the window to `first`, instead of taking it from the unsigned frame count, keeps a
    // very short clip from wrapping round; the loop then does not run and the check on `from` and
    // `to` fails.
    for (std::size_t first = 0; first + window <= frames.size() / streamChannels; first += step) {
      // Ten milliseconds hold 10 cycles of 1 kHz and 30 of 3 kHz, so inside a steady tone hardly
      // any of the other one is measured.
      const bool marker = tonePower(frames, first, window, 3000) > tonePower(frames, first, window, 1000);
      const double middle = static_cast<double>(first + window / 2) / streamRate;
      if (marker && !from) from = middle;
      if (!marker && from && !to) to = middle;
    }
    ASSERT_TRUE(from && to);
    EXPECT_NEAR(*from, 0.5, 0.1);
    EXPECT_NEAR(*to, 1.5, 0.1);
  }
  // Reached only after the other kinds have been tried, so a missing encoder does not hide how
  // they fared.
  if (!missing.empty()) GTEST_SKIP() << "ffmpeg here has no encoder" << missing;
}

// A song of chords as WAV bytes (22.05 kHz, mono): each part its chords
// (MIDI notes; 60 is middle C) held four seconds each, at its level.
struct Part {
  std::vector<std::vector<int>> Chords;
  // The share of full scale that a chord may reach. It must not go above 1, or the samples might
  // not fit in 16 bits.
  double Level = 0.2;
};

std::string chordSong(const std::vector<Part>& parts) {
  constexpr int rate = 22050;
  std::string samples;
  for (const Part& part : parts) {
    for (const std::vector<int>& chord : part.Chords) {
      for (int index = 0; index < 4 * rate; ++index) {
        // Two bytes make a sample, so this is the time since the start of the song. The waves run
        // on by that clock and do not begin afresh with each chord.
        const double time = static_cast<double>(samples.size() / 2) / rate;
        double sample = 0;
        for (const int note : chord)
          sample += std::sin(2 * std::numbers::pi * 440.0 * std::pow(2.0, (note - 69) / 12.0) * time);
        // Dividing by the number of notes keeps the sum of sines within -1 to 1, so the level
        // alone sets the highest peak whatever the size of the chord.
        const auto value =
            static_cast<std::int16_t>(32767 * part.Level * sample / static_cast<double>(chord.size()));
        samples.push_back(static_cast<char>(value & 0xFF));
        samples.push_back(static_cast<char>((value >> 8) & 0xFF));
      }
    }
  }
  // The lowest byte first, as WAV wants it: word(16, 4) gives the bytes 16, 0, 0, 0.
  const auto word = [](std::uint32_t value, int bytes) {
    std::string text;
    for (int index = 0; index < bytes; ++index)
      text.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
    return text;
  };
  // In bytes, not samples. The RIFF size adds 36 to it: the 44 bytes of header less the 8 that the
  // size field does not count.
  const auto size = static_cast<std::uint32_t>(samples.size());
  return "RIFF" + word(36 + size, 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) + word(rate, 4) +
         word(rate * 2, 4) + word(2, 2) + word(16, 2) + "data" + word(size, 4) + samples;
}

// The pitch classes of the chord a clip opens with: the three strongest
// in its first seconds, as the clip decodes.
std::set<int> openingChord(const std::string& mp3) {
  auto stream = AudioStream::openBytes(mp3);
  // An empty set equals no chord, so a clip that does not decode fails the caller's comparison.
  if (!stream) return {};
  // Set before the first read, so that the sound reaches the ChromaMeter at the rate it works at.
  stream->setRate(chromaRate);
  std::vector<float> frames;
  while (frames.size() < 3u * chromaRate * streamChannels) {
    auto more = stream->read(frames);
    if (!more || !*more) break;
  }
  std::vector<float> mono;
  // Steps by two, one stereo frame at a time, and averages left and right.
  for (std::size_t index = 0; index + 1 < frames.size(); index += 2)
    mono.push_back((frames[index] + frames[index + 1]) / 2);
  ChromaMeter meter;
  meter.add(mono.data(), mono.size());
  std::array<double, 12> sum{};
  for (std::size_t frame = 3; frame < meter.frames().size(); ++frame) {
    for (std::size_t pitch = 0; pitch < 12; ++pitch) sum[pitch] += meter.frames()[frame][pitch];
  }
  std::vector<int> classes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Sorts the pitch classes by their sums and leaves the sums where they are, since the comparison
  // looks them up by class.
  std::sort(classes.begin(), classes.end(), [&sum](int a, int b) {
    return sum[static_cast<std::size_t>(a)] > sum[static_cast<std::size_t>(b)];
  });
  // As a set the three notes lose their order, so it does not matter which of them came out
  // strongest.
  return {classes[0], classes[1], classes[2]};
}

// The chords are taken by value, so the caller's own stay in their key; `steps` counts semitones.
std::vector<std::vector<int>> transposed(std::vector<std::vector<int>> chords, int steps) {
  for (auto& chord : chords) {
    for (int& note : chord) note += steps;
  }
  return chords;
}

TEST(MakeClip, TheChorusFromWhereItBegins) {
  const std::vector<int> am{57, 60, 64}, f{53, 57, 60}, cMajor{48, 52, 55}, g{55, 59, 62}, em{52, 55, 59};
  const std::vector<std::vector<int>> verse{am, f, cMajor, g}, chorus{f, g, em, am};
  const std::vector<std::vector<int>> intro{{62, 66, 69}, {61, 64, 68}}, outro{{50, 53, 57}, {61, 65, 68}},
      solo{{63, 67, 70}, {66, 70, 73}, {68, 72, 75}, {58, 62, 65}};
  // The pitch class is the note modulo 12: F major's 53, 57 and 60 give 5, 9 and 0, and A minor's
  // 57, 60 and 64 give 9, 0 and 4.
  const std::set<int> fMajor{5, 9, 0}, aMinor{9, 0, 4};
  // Intro 0–8 s, verse 8–24, chorus 24–40, verse 40–56, chorus 56–72, solo
  // 72–88, chorus 88–104, outro 104–112.
  const auto song = [&](double verses, double choruses, double solos, int lastKey) {
    return chordSong({{intro, verses},
                      {verse, verses},
                      {chorus, choruses},
                      {verse, verses},
                      {chorus, choruses},
                      {solo, solos},
                      {transposed(chorus, lastKey), choruses},
                      {outro, verses}});
  };
  const struct {
    const char* what;
    std::string song;
  } cases[] = {
      {"a solo louder than the chorus", song(0.2, 0.25, 0.6, 0)},
      {"a chorus quieter than its verses", song(0.5, 0.1, 0.3, 0)},
      {"a key change in the last chorus", song(0.2, 0.25, 0.6, 2)},
      {"every part as loud", song(0.3, 0.3, 0.3, 0)},
  };
  for (const auto& c : cases) {
    const Result<Clip> clip = makeClipOfBytes(c.song, {.Seconds = 20});
    ASSERT_TRUE(clip) << c.what << ": " << clip.error().text();
    EXPECT_EQ(clip->Window.Why, ClipChoice::Chorus) << c.what;
    // Three also where the last chorus is two semitones higher: a hearing in another key still
    // counts.
    EXPECT_EQ(clip->Window.Hearings, 3) << c.what;
    // The first hearing, after 8 s of intro and 16 s of verse, not one of the later ones at 56 and
    // 88 s.
    EXPECT_NEAR(clip->Window.Start, 24, 1.0) << c.what;
    // Checks the sound itself, so a right time in the report with the wrong audio in the MP3 would
    // still fail.
    EXPECT_EQ(openingChord(clip->MP3), fMajor) << c.what;
    EXPECT_NE(
        clipSummary(clip->Window, clip->SongSeconds, clip->GainDB).find(" (chorus, 3 times), levelled "),
        std::string::npos)
        << c.what;
    // The next part is another one, never the chorus again: the verse.
    const Result<Clip> later = makeClipOfBytes(c.song, {.Seconds = 20, .Away = clip->Window});
    ASSERT_TRUE(later) << c.what;
    // The verse is reported as Chorus too, because it is also a part that comes back, at 8 and at
    // 40 s.
    EXPECT_EQ(later->Window.Why, ClipChoice::Chorus) << c.what;
    EXPECT_NEAR(later->Window.Start, 8, 1.0) << c.what;
    EXPECT_EQ(openingChord(later->MP3), aMinor) << c.what;
  }
}

TEST(MakeClip, APieceThatNeverComesBackGivesItsLoudestPart) {
  std::vector<Part> parts;
  unsigned state = 11;
  for (int chord = 0; chord < 28; ++chord) {
    // A fixed seed and unsigned arithmetic, which wraps round by definition, give the same chords
    // on every run.
    state = state * 1103515245u + 12345u;
    // A root from 48 to 59, one octave; the kinds below are semitones above it.
    const int root = 48 + static_cast<int>((state >> 8) % 12);
    const std::vector<int> kinds[] = {{0, 4, 7}, {0, 3, 7}, {0, 3, 6}, {0, 5, 7}, {0, 4, 8}, {0, 4, 7, 10}};
    std::vector<int> notes;
    for (const int step : kinds[(state >> 16) % 6]) notes.push_back(root + step);
    // Chords 12 to 16 are the loud ones. At four seconds each they fill 48 to 68 s, exactly one
    // clip of 20 s, so the loudest window can only start at 48 s.
    parts.push_back({{notes}, chord >= 12 && chord < 17 ? 0.6 : 0.2});
  }
  const Result<Clip> clip = makeClipOfBytes(chordSong(parts), {.Seconds = 20});
  ASSERT_TRUE(clip) << clip.error().text();
  EXPECT_EQ(clip->Window.Why, ClipChoice::Loudest);
  EXPECT_NEAR(clip->Window.Start, 48, 1.0);
  EXPECT_NE(clipSummary(clip->Window, clip->SongSeconds, clip->GainDB).find(" (loudest part), levelled "),
            std::string::npos);
}

}  // namespace
}  // namespace vg
