// The parts of a song that come back: a chroma vector (the energy of each
// of the twelve pitch classes) for every fifth of a second of sound, the
// repetitions found by comparing the song with itself at every lag, and
// those gathered into sections, each with every place it is heard. The
// section heard most often, for long enough, is the chorus a room knows a
// song by. Plain computation: no files, no failures.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace vg {

// The length of a chroma frame, in samples of chromaRate (0.19 s).
inline constexpr int chromaRate = 11025;
inline constexpr std::size_t chromaFrame = 2048;
inline constexpr double chromaFrameSeconds = static_cast<double>(chromaFrame) / chromaRate;

using Chroma = std::array<float, 12>;  // C, C♯, D … B

// Chroma of mono sound at chromaRate, fed in pieces of any size; one
// vector for every whole frame.
class ChromaMeter {
 public:
  ChromaMeter();
  ~ChromaMeter();
  ChromaMeter(const ChromaMeter&) = delete;
  ChromaMeter& operator=(const ChromaMeter&) = delete;

  void add(const float* samples, std::size_t count);
  const std::vector<Chroma>& frames() const { return frames_; }

 private:
  void measure();
  struct Transform;
  std::unique_ptr<Transform> transform_;
  std::vector<float> pending_;
  std::vector<Chroma> frames_;
};

// A part of a song heard more than once: where each hearing starts, in
// seconds, and how long the part lasts.
struct RepeatedSection {
  std::vector<double> Starts;  // in order
  double Length = 0;
};

// The sections of a song that come back, from its chroma frames: stretches
// of at least `shortest` seconds whose chords match another stretch's, the
// stretches of one part gathered into one section. Most hearings first,
// then the longest. None for a song longer than longestAnalysed seconds
// (a mix), whose comparison with itself would cost too much.
inline constexpr double longestAnalysed = 15 * 60;
std::vector<RepeatedSection> repeatedSections(const std::vector<Chroma>& frames, double shortest = 8);

}  // namespace vg
