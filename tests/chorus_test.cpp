#include "chorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vg {
namespace {

// A chord: MIDI note numbers (60 is middle C).
using Chord = std::vector<int>;

// Sound at chromaRate: each chord held for `seconds`, as sine tones of its
// notes at `level`.
void play(std::vector<float>& song, const std::vector<Chord>& chords, double seconds, float level = 0.2f) {
  for (const Chord& chord : chords) {
    const auto samples = static_cast<std::size_t>(seconds * chromaRate);
    for (std::size_t index = 0; index < samples; ++index) {
      const double time = static_cast<double>(song.size()) / chromaRate;
      double sample = 0;
      for (const int note : chord) {
        const double frequency = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        sample += std::sin(2 * std::numbers::pi * frequency * time);
      }
      song.push_back(level * static_cast<float>(sample / static_cast<double>(chord.size())));
    }
  }
}

std::vector<Chroma> chromaOf(const std::vector<float>& song) {
  ChromaMeter meter;
  // In uneven pieces, as a decoder hands them on.
  for (std::size_t start = 0; start < song.size(); start += 1000) {
    meter.add(song.data() + start, std::min<std::size_t>(1000, song.size() - start));
  }
  return meter.frames();
}

TEST(ChromaMeter, ANoteIsItsPitchClassInEveryOctave) {
  for (const int note : {57, 69, 81, 60, 64}) {
    std::vector<float> tone;
    play(tone, {{note}}, 1.0);
    const std::vector<Chroma> frames = chromaOf(tone);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(chromaRate) / chromaFrame) << note;
    const Chroma& chroma = frames[2];
    EXPECT_EQ(std::max_element(chroma.begin(), chroma.end()) - chroma.begin(), note % 12) << note;
  }
}

const Chord am{57, 60, 64}, f{53, 57, 60}, c{48, 52, 55}, g{55, 59, 62}, em{52, 55, 59}, dm{50, 53, 57};

TEST(RepeatedSections, TheChorusIsThePartHeardMost) {
  // Intro, verse, chorus, verse, chorus, a louder solo, chorus, outro: the
  // verse and chorus come back together once, the chorus three times.
  const std::vector<Chord> verse{am, f, c, g}, chorus{f, g, em, am};
  std::vector<float> song;
  play(song, {{62, 66, 69}, {61, 64, 68}}, 4);  // D, C♯m: heard nowhere else
  play(song, verse, 4);
  play(song, chorus, 4);
  play(song, verse, 4);
  play(song, chorus, 4);
  play(song, {{63, 67, 70}, {66, 70, 73}, {68, 72, 75}, {58, 62, 65}}, 4, 0.6f);  // the solo
  play(song, chorus, 4);
  play(song, {dm, {61, 65, 68}}, 4);  // the outro

  const std::vector<RepeatedSection> sections = repeatedSections(chromaOf(song));
  ASSERT_FALSE(sections.empty());
  const RepeatedSection& heardMost = sections.front();
  ASSERT_EQ(heardMost.Starts.size(), 3u);
  const double starts[] = {24, 56, 88};
  for (std::size_t index = 0; index < 3; ++index)
    EXPECT_NEAR(heardMost.Starts[index], starts[index], 1.0) << index;
  EXPECT_NEAR(heardMost.Length, 16, 2);
}

TEST(RepeatedSections, APieceThatNeverComesBackHasNone) {
  // Chords of many kinds on many roots, held for uneven times: no stretch
  // of it comes back, the same or in another key.
  const std::vector<std::vector<int>> kinds{{0, 4, 7}, {0, 3, 7},     {0, 3, 6},     {0, 5, 7},
                                            {0, 4, 8}, {0, 4, 7, 10}, {0, 3, 7, 10}, {0, 2, 7}};
  std::vector<float> song;
  unsigned state = 7;
  for (int chord = 0; chord < 40; ++chord) {
    state = state * 1103515245u + 12345u;
    const std::vector<int>& kind = kinds[(state >> 16) % kinds.size()];
    const int root = 48 + static_cast<int>((state >> 8) % 12);
    Chord notes;
    for (const int step : kind) notes.push_back(root + step);
    play(song, {notes}, 2.0 + static_cast<double>((state >> 4) % 4));
  }
  EXPECT_TRUE(repeatedSections(chromaOf(song)).empty());
}

}  // namespace
}  // namespace vg
