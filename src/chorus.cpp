// Repeated sections of a song.
#include "chorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/tx.h>
}

namespace vg {

namespace {

// The frequencies whose pitch class a frame's spectrum is read for: from
// C3 to about B6, where a bin of 5.4 Hz tells semitones apart and the
// melody and chords of most songs lie.
constexpr double lowestPitch = 130.0;
constexpr double highestPitch = 2000.0;

// How alike two stretches must be, on average over smoothingSeconds, to be
// one part heard twice: the cosine of their chroma, each less its mean (1
// for the same chords; about 0 for two stretches of noise, whose chroma is
// flat).
constexpr double sameChords = 0.85;
constexpr double smoothingSeconds = 2.0;
// A part played again up to this many semitones higher is the same part:
// a key change before a last chorus is one or two, seldom three.
constexpr std::size_t keyChangeSteps = 3;
// A stretch whose chords are as alike this far apart does not change: a
// held tone or a drone, which matches itself at every lag.
constexpr double changeSeconds = 3.0;
// Two hearings are one when they share this much of their union.
constexpr double sameHearing = 0.6;

struct Stretch {
  std::size_t Start = 0;  // frames
  std::size_t End = 0;
  std::size_t length() const { return End - Start; }
};

double sharedPart(const Stretch& a, const Stretch& b) {
  const std::size_t start = std::max(a.Start, b.Start), end = std::min(a.End, b.End);
  if (end <= start) return 0;
  const std::size_t joined = std::max(a.End, b.End) - std::min(a.Start, b.Start);
  return static_cast<double>(end - start) / static_cast<double>(joined);
}

// The chroma less its mean, to unit length: what sets chords apart, not
// how loud they are. Silence stays nothing.
Chroma unit(Chroma chroma) {
  float mean = 0;
  for (const float value : chroma) mean += value / 12;
  double sum = 0;
  for (float& value : chroma) {
    value -= mean;
    sum += static_cast<double>(value) * value;
  }
  if (sum <= 1e-12) return Chroma{};
  const auto scale = static_cast<float>(1 / std::sqrt(sum));
  for (float& value : chroma) value *= scale;
  return chroma;
}

// The cosine of two unit chroma vectors.
float alikeness(const Chroma& a, const Chroma& b) {
  float sum = 0;
  for (std::size_t index = 0; index < 12; ++index) sum += a[index] * b[index];
  return sum;
}

// `chroma` transposed down `steps` semitones: what a part played that
// much higher reads as in the original key.
Chroma transposedDown(const Chroma& chroma, std::size_t steps) {
  Chroma down{};
  for (std::size_t index = 0; index < 12; ++index) down[index] = chroma[(index + steps) % 12];
  return down;
}

// True when the stretch's chords change: frames changeSeconds apart in it
// are, on average, less alike than the same chords.
bool changes(const std::vector<Chroma>& units, const Stretch& stretch) {
  const auto apart = static_cast<std::size_t>(changeSeconds / chromaFrameSeconds);
  if (stretch.length() <= apart) return true;
  double sum = 0;
  for (std::size_t index = stretch.Start; index + apart < stretch.End; ++index)
    sum += alikeness(units[index], units[index + apart]);
  return sum / static_cast<double>(stretch.length() - apart) < sameChords;
}

// A section and the stretches it is heard in.
struct Section {
  std::vector<Stretch> Hearings;
};

// The section that holds a hearing like `stretch`, or none.
Section* holding(std::vector<Section>& sections, const Stretch& stretch) {
  for (Section& section : sections) {
    for (const Stretch& hearing : section.Hearings) {
      if (sharedPart(hearing, stretch) >= sameHearing) return &section;
    }
  }
  return nullptr;
}

// Adds `stretch` to `section`: a hearing like it takes it in, else it is
// a hearing of its own.
void hear(Section& section, const Stretch& stretch) {
  for (Stretch& hearing : section.Hearings) {
    if (sharedPart(hearing, stretch) >= sameHearing) {
      hearing.Start = std::min(hearing.Start, stretch.Start);
      hearing.End = std::max(hearing.End, stretch.End);
      return;
    }
  }
  section.Hearings.push_back(stretch);
}

}  // namespace

struct ChromaMeter::Transform {
  AVTXContext* Context = nullptr;
  av_tx_fn Run = nullptr;
  std::vector<float> Window;
  std::vector<int> PitchClass;  // of each bin, -1 outside the pitches read
  ~Transform() { av_tx_uninit(&Context); }
};

ChromaMeter::ChromaMeter() : transform_(std::make_unique<Transform>()) {
  Transform& transform = *transform_;
  float scale = 1.0f;
  if (av_tx_init(&transform.Context, &transform.Run, AV_TX_FLOAT_RDFT, 0, static_cast<int>(chromaFrame),
                 &scale, AV_TX_UNALIGNED) < 0) {
    transform.Context = nullptr;
  }
  transform.Window.resize(chromaFrame);
  for (std::size_t index = 0; index < chromaFrame; ++index) {
    transform.Window[index] = static_cast<float>(
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(index) / chromaFrame));
  }
  transform.PitchClass.assign(chromaFrame / 2 + 1, -1);
  for (std::size_t bin = 1; bin <= chromaFrame / 2; ++bin) {
    const double frequency = static_cast<double>(bin) * chromaRate / chromaFrame;
    if (frequency < lowestPitch || frequency > highestPitch) continue;
    // MIDI numbering: A4 = 440 Hz is 69; C is 0 modulo 12.
    const long note = std::lround(12 * std::log2(frequency / 440.0) + 69);
    transform.PitchClass[bin] = static_cast<int>(((note % 12) + 12) % 12);
  }
}

ChromaMeter::~ChromaMeter() = default;

void ChromaMeter::add(const float* samples, std::size_t count) {
  for (std::size_t index = 0; index < count; ++index) {
    pending_.push_back(samples[index]);
    if (pending_.size() == chromaFrame) {
      measure();
      pending_.clear();
    }
  }
}

void ChromaMeter::measure() {
  Transform& transform = *transform_;
  Chroma chroma{};
  if (transform.Context != nullptr) {
    std::vector<float> in(chromaFrame);
    for (std::size_t index = 0; index < chromaFrame; ++index)
      in[index] = pending_[index] * transform.Window[index];
    std::vector<AVComplexFloat> out(chromaFrame / 2 + 1);
    transform.Run(transform.Context, out.data(), in.data(), sizeof(float));
    for (std::size_t bin = 0; bin < out.size(); ++bin) {
      if (transform.PitchClass[bin] < 0) continue;
      chroma[static_cast<std::size_t>(transform.PitchClass[bin])] +=
          out[bin].re * out[bin].re + out[bin].im * out[bin].im;
    }
    // Energy to amplitude, so that a loud note does not drown the chord.
    for (float& value : chroma) value = std::sqrt(value);
  }
  frames_.push_back(chroma);
}

namespace {

// The stretches `earlier` and `later` are one part: both go to the
// section that holds either (two such sections become one), or to a new
// one.
void gather(std::vector<Section>& sections, const Stretch& earlier, const Stretch& later) {
  Section* first = holding(sections, earlier);
  Section* second = holding(sections, later);
  if (first == nullptr && second == nullptr) {
    sections.push_back({{earlier, later}});
  } else if (first != nullptr && second != nullptr && first != second) {
    for (const Stretch& hearing : second->Hearings) hear(*first, hearing);
    sections.erase(sections.begin() + (second - sections.data()));
  } else {
    Section& section = first != nullptr ? *first : *second;
    hear(section, earlier);
    hear(section, later);
  }
}

// Gathers the stretches of at least `shortest` frames, whose chords
// change, that match those `lag` frames later (`inKey`: the song's frames,
// or those transposed down, for a part played again in a higher key)
// semitones: the cosine of each frame with its partner, averaged over
// smoothingSeconds centred on it.
void findRepeats(const std::vector<Chroma>& units, const std::vector<Chroma>& inKey, std::size_t lag,
                 std::size_t shortest, std::vector<Section>& sections) {
  const std::size_t along = units.size() - lag;
  const auto smoothing =
      std::max<std::size_t>(1, static_cast<std::size_t>(smoothingSeconds / chromaFrameSeconds));
  std::vector<double> total(along + 1, 0);
  for (std::size_t index = 0; index < along; ++index)
    total[index + 1] = total[index] + alikeness(inKey[index + lag], units[index]);
  const auto alike = [&](std::size_t index) {
    const std::size_t from = index >= smoothing / 2 ? index - smoothing / 2 : 0;
    const std::size_t to = std::min(along, index + smoothing / 2 + 1);
    return (total[to] - total[from]) / static_cast<double>(to - from) >= sameChords;
  };
  for (std::size_t index = 0; index < along;) {
    if (!alike(index)) {
      ++index;
      continue;
    }
    std::size_t start = index;
    while (index < along && alike(index)) ++index;
    // The average blurs the edges: they lie where the frames themselves
    // stop matching, within half the averaging of the run's.
    const auto matches = [&](std::size_t frame) { return total[frame + 1] - total[frame] >= sameChords; };
    for (std::size_t back = 0; back < smoothing / 2 && start > 0 && matches(start - 1); ++back) --start;
    std::size_t end = index;
    for (std::size_t on = 0; on < smoothing / 2 && end < along && matches(end); ++on) ++end;
    const Stretch earlier{start, end}, later{start + lag, end + lag};
    if (earlier.length() >= shortest && changes(units, earlier)) gather(sections, earlier, later);
  }
}

}  // namespace

std::vector<RepeatedSection> repeatedSections(const std::vector<Chroma>& frames, double shortest) {
  const std::size_t count = frames.size();
  if (static_cast<double>(count) * chromaFrameSeconds > longestAnalysed) return {};
  const auto shortestFrames = static_cast<std::size_t>(std::ceil(shortest / chromaFrameSeconds));
  std::vector<Chroma> units;
  for (const Chroma& frame : frames) units.push_back(unit(frame));

  // At every lag, the stretches where the song matches itself that far
  // back, the same or up to keyChangeSteps higher (a last chorus a key up).
  std::vector<std::vector<Chroma>> keys(keyChangeSteps + 1);
  for (std::size_t steps = 0; steps <= keyChangeSteps; ++steps) {
    for (const Chroma& frame : units) keys[steps].push_back(transposedDown(frame, steps));
  }
  std::vector<Section> sections;
  for (std::size_t lag = shortestFrames; lag + shortestFrames <= count; ++lag) {
    for (const std::vector<Chroma>& inKey : keys) findRepeats(units, inKey, lag, shortestFrames, sections);
  }

  std::vector<RepeatedSection> found;
  for (Section& section : sections) {
    std::sort(section.Hearings.begin(), section.Hearings.end(),
              [](const Stretch& a, const Stretch& b) { return a.Start < b.Start; });
    RepeatedSection repeated;
    std::size_t shortestHearing = count;
    for (const Stretch& hearing : section.Hearings) {
      repeated.Starts.push_back(static_cast<double>(hearing.Start) * chromaFrameSeconds);
      shortestHearing = std::min(shortestHearing, hearing.length());
    }
    repeated.Length = static_cast<double>(shortestHearing) * chromaFrameSeconds;
    found.push_back(std::move(repeated));
  }
  std::stable_sort(found.begin(), found.end(), [](const RepeatedSection& a, const RepeatedSection& b) {
    if (a.Starts.size() != b.Starts.size()) return a.Starts.size() > b.Starts.size();
    return a.Length > b.Length;
  });
  return found;
}

}  // namespace vg
