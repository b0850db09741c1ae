// Song clips: measuring, choosing, levelling and encoding.
#include "clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include <ebur128.h>
#include <lame/lame.h>

#include "audio_stream.h"

namespace vg {

namespace {

constexpr double blockSeconds = LoudnessProfile::BlockSeconds;
// The song is measured at this rate; the clip is made at streamRate.
constexpr int measureRate = streamRate / 4;
static_assert(measureRate == chromaRate, "the chords are measured in the loudness pass");
constexpr auto blockFrames = static_cast<std::size_t>(measureRate / 10);
// Momentary loudness below this (LUFS) is silence.
constexpr double silenceLoudness = -60.0;
// The window lies this far from the end of the song's sound.
constexpr double clearOfTheEnd = 10.0;
// A song shorter than its clip and this is clipped from its middle.
constexpr double middleOnlyBelow = 20.0;
constexpr double fadeIn = 0.5;
constexpr double fadeOut = 1.5;
// The MP3 encoder's low-pass filter and rounding raise a peak a little:
// the clip is levelled this far under the ceiling.
constexpr double encoderHeadroom = 0.5;

double energyOf(double loudness) { return std::pow(10.0, (loudness + 0.691) / 10.0); }

struct MeterDeleter {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterDeleter>;

Meter makeMeter(int mode, int rate) {
  return Meter(ebur128_init(streamChannels, static_cast<unsigned long>(rate), mode));
}

// One pass over the stream from its start.
Result<LoudnessProfile> measureSong(AudioStream& stream) {
  stream.setRate(measureRate);
  const Meter meter = makeMeter(EBUR128_MODE_M, measureRate);
  if (!meter) return std::unexpected(Error::failed({}, {}, "out of memory"));
  LoudnessProfile profile;
  ChromaMeter chords;
  std::int64_t measured = 0;  // frames
  std::vector<float> frames;
  std::size_t used = 0;     // frames of `frames` already measured
  std::size_t chorded = 0;  // frames of `frames` whose chords are taken
  std::vector<float> mono;
  const auto addBlock = [&](std::size_t count) {
    ebur128_add_frames_float(meter.get(), frames.data() + used * streamChannels, count);
    double loudness = -HUGE_VAL;
    ebur128_loudness_momentary(meter.get(), &loudness);
    profile.Energy.push_back(std::isfinite(loudness) ? static_cast<float>(energyOf(loudness)) : 0.0f);
    used += count;
  };
  for (;;) {
    auto more = stream.read(frames);
    if (!more) return std::unexpected(more.error());
    const std::size_t held = frames.size() / streamChannels;
    mono.clear();
    for (std::size_t frame = chorded; frame < held; ++frame) {
      float sum = 0;
      for (int channel = 0; channel < streamChannels; ++channel)
        sum += frames[frame * streamChannels + channel];
      mono.push_back(sum / streamChannels);
    }
    chords.add(mono.data(), mono.size());
    chorded = held;
    while (held - used >= blockFrames) addBlock(blockFrames);
    if (!*more) {
      if (held > used) addBlock(held - used);
      measured += static_cast<std::int64_t>(held);
      break;
    }
    // Keep only what is not measured yet.
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(used * streamChannels));
    measured += static_cast<std::int64_t>(used);
    chorded -= used;
    used = 0;
  }
  profile.Seconds = static_cast<double>(measured) / measureRate;
  profile.Chords = chords.frames();
  const auto silence = static_cast<float>(energyOf(silenceLoudness));
  const auto sounding = [silence](float energy) { return energy > silence; };
  const auto first = std::find_if(profile.Energy.begin(), profile.Energy.end(), sounding);
  const auto last = std::find_if(profile.Energy.rbegin(), profile.Energy.rend(), sounding);
  profile.FirstSounding = static_cast<std::size_t>(first - profile.Energy.begin());
  // A block's measure reaches 300 ms back: the sound ended that much before
  // the last block that hears it, unless it lasts to the song's end.
  const std::size_t end = static_cast<std::size_t>(profile.Energy.rend() - last);
  const std::size_t heard = end == profile.Energy.size() || end <= 3 ? end : end - 3;
  profile.EndSounding =
      first == profile.Energy.end() ? profile.FirstSounding : std::max(profile.FirstSounding + 1, heard);
  return profile;
}

// The loudness score of windows of the profile, from sums of its blocks.
struct WindowScores {
  std::vector<double> Sums;  // Sums[i]: the energy of blocks 0 to i - 1
  explicit WindowScores(const std::vector<float>& energy) : Sums(energy.size() + 1, 0.0) {
    for (std::size_t i = 0; i < energy.size(); ++i) Sums[i + 1] = Sums[i] + energy[i];
  }
  // The mean energy of the blocks whose 400 ms lie in [start, start + length).
  double of(std::size_t startBlock, std::size_t lengthBlocks) const {
    const std::size_t from = std::min(startBlock + 3, Sums.size() - 1);
    const std::size_t to = std::min(startBlock + lengthBlocks, Sums.size() - 1);
    if (to <= from) return 0;
    return (Sums[to] - Sums[from]) / static_cast<double>(to - from);
  }
};

bool overlaps(const ClipWindow& a, const ClipWindow& b) { return a.Start < b.end() && b.Start < a.end(); }

// The loudest window of `seconds` starting in [lowest, highest], on the
// block grid, that does not overlap `away`.
std::optional<ClipWindow> loudestWindow(const LoudnessProfile& profile, double seconds, double lowest,
                                        double highest, const std::optional<ClipWindow>& away) {
  if (highest < lowest || lowest < 0) return std::nullopt;
  const WindowScores scores(profile.Energy);
  const auto length = static_cast<std::size_t>(std::llround(seconds / blockSeconds));
  const auto from = static_cast<std::size_t>(std::ceil(lowest / blockSeconds - 1e-9));
  const auto to = static_cast<std::size_t>(std::floor(highest / blockSeconds + 1e-9));
  std::optional<ClipWindow> best;
  double bestScore = -1;
  for (std::size_t block = from; block <= to; ++block) {
    const ClipWindow window{static_cast<double>(block) * blockSeconds, seconds, ClipChoice::Loudest};
    if (away && overlaps(window, *away)) continue;
    if (const double score = scores.of(block, length); score > bestScore) {
      bestScore = score;
      best = window;
    }
  }
  return best;
}

// The mean loudness of a part of the song's hearings.
double loudnessOf(const WindowScores& scores, const RepeatedSection& section) {
  double sum = 0;
  const auto length = static_cast<std::size_t>(section.Length / blockSeconds);
  for (const double start : section.Starts)
    sum += scores.of(static_cast<std::size_t>(start / blockSeconds), length);
  return sum / static_cast<double>(section.Starts.size());
}

// The song's chorus for a clip of `seconds` starting in [earliest,
// latest]: of the parts that come back, the one heard most often, the
// loudest of those heard as often (with `away`, the next, never the part
// `away` begins with), from its first hearing there; nothing when none
// fits.
std::optional<ClipWindow> chorusWindow(const LoudnessProfile& profile, double seconds, double earliest,
                                       double latest, const std::optional<ClipWindow>& away) {
  std::vector<RepeatedSection> sections = repeatedSections(profile.Chords);
  const WindowScores scores(profile.Energy);
  std::vector<double> loudness;
  for (const RepeatedSection& section : sections) loudness.push_back(loudnessOf(scores, section));
  std::vector<std::size_t> order(sections.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (sections[a].Starts.size() != sections[b].Starts.size())
      return sections[a].Starts.size() > sections[b].Starts.size();
    return loudness[a] > loudness[b];
  });
  for (const std::size_t index : order) {
    const RepeatedSection& section = sections[index];
    // The part the clip before began with: another hearing of it is the
    // same music.
    const bool heardBefore =
        away && std::any_of(section.Starts.begin(), section.Starts.end(),
                            [&](double start) { return std::abs(away->Start - start) < 1; });
    if (heardBefore) continue;
    for (const double start : section.Starts) {
      const double onGrid = std::round(std::max(start, earliest) / blockSeconds) * blockSeconds;
      const bool inBefore = away && onGrid >= away->Start && onGrid < away->end();
      if (onGrid > latest + 1e-9 || inBefore) continue;
      return ClipWindow{onGrid, seconds, ClipChoice::Chorus, static_cast<int>(section.Starts.size())};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ClipWindow> chooseWindow(const LoudnessProfile& profile, double seconds,
                                       std::optional<ClipWindow> away) {
  const double start = static_cast<double>(profile.FirstSounding) * blockSeconds;
  const double end = std::min(static_cast<double>(profile.EndSounding) * blockSeconds, profile.Seconds);
  const double sounding = end - start;
  if (sounding <= 0) return std::nullopt;
  if (sounding <= seconds) {
    if (away) return std::nullopt;
    return ClipWindow{start, sounding, ClipChoice::Whole};
  }
  if (sounding < seconds + middleOnlyBelow) {
    const ClipWindow middle{start + (sounding - seconds) / 2, seconds, ClipChoice::Middle};
    if (away) return loudestWindow(profile, seconds, start, end - seconds, away);
    return middle;
  }
  if (auto chorus = chorusWindow(profile, seconds, start, end - clearOfTheEnd - seconds, away)) return chorus;
  const double lowest = start + sounding / 4;
  const double highest = std::min(start + sounding * 3 / 4, end - clearOfTheEnd) - seconds;
  if (highest < lowest) {
    // The middle half is shorter than the clip: centred on it, never in the
    // last seconds.
    const double centred = std::min((lowest + highest) / 2, end - clearOfTheEnd - seconds);
    const ClipWindow window{std::max(start, std::round(centred / blockSeconds) * blockSeconds), seconds,
                            ClipChoice::Loudest};
    if (!away) return window;
    return loudestWindow(profile, seconds, start, end - clearOfTheEnd - seconds, away);
  }
  if (auto found = loudestWindow(profile, seconds, lowest, highest, away); found || !away) return found;
  // No other window in the middle half: any in the song's sound.
  return loudestWindow(profile, seconds, start, end - seconds, away);
}

std::string minutesText(double seconds) {
  const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0) + 1e-6));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

std::string clipSummary(const ClipWindow& window, double songSeconds, double gainDB) {
  char gain[32];
  std::snprintf(gain, sizeof gain, "%.1f", std::abs(gainDB));
  const bool down = gainDB < 0 && std::string_view(gain) != "0.0";
  std::string why;
  switch (window.Why) {
    case ClipChoice::Host: break;
    case ClipChoice::Chorus: why = " (chorus, " + std::to_string(window.Hearings) + " times)"; break;
    case ClipChoice::Loudest: why = " (loudest part)"; break;
    case ClipChoice::Middle: why = " (middle)"; break;
    case ClipChoice::Whole: why = " (whole song)"; break;
  }
  return "clip " + minutesText(window.Start) + "\u2013" + minutesText(window.end()) + " of " +
         minutesText(songSeconds) + why + ", levelled " + (down ? "\u2212" : "+") + gain + " dB";
}

namespace {

// Fades the clip's start in and its end out, along half a cosine, so that
// it starts and stops without a click. A clip too short for both keeps
// their proportions.
void fade(std::vector<float>& frames) {
  const std::size_t count = frames.size() / streamChannels;
  const double seconds = static_cast<double>(count) / streamRate;
  const double scale = std::min(1.0, seconds / (fadeIn + fadeOut));
  const auto inFrames = static_cast<std::size_t>(fadeIn * scale * streamRate);
  const auto outFrames = static_cast<std::size_t>(fadeOut * scale * streamRate);
  const auto apply = [&frames](std::size_t frame, double position) {
    const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * position));
    for (int channel = 0; channel < streamChannels; ++channel)
      frames[frame * streamChannels + channel] *= gain;
  };
  for (std::size_t i = 0; i < inFrames && i < count; ++i)
    apply(i, static_cast<double>(i) / static_cast<double>(inFrames));
  for (std::size_t i = 0; i < outFrames && i < count; ++i)
    apply(count - 1 - i, static_cast<double>(i) / static_cast<double>(outFrames));
}

// The level change that brings the clip to clipLoudness, less where its
// true peak would pass the ceiling.
Result<double> levellingGain(const std::vector<float>& frames) {
  const Meter meter = makeMeter(EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK, streamRate);
  if (!meter) return std::unexpected(Error::failed({}, {}, "out of memory"));
  ebur128_add_frames_float(meter.get(), frames.data(), frames.size() / streamChannels);
  double loudness = -HUGE_VAL;
  ebur128_loudness_global(meter.get(), &loudness);
  if (!std::isfinite(loudness))
    return std::unexpected(Error::failed({}, {}, "its clip is too quiet to level"));
  double peak = 0;
  for (unsigned channel = 0; channel < streamChannels; ++channel) {
    double channelPeak = 0;
    ebur128_true_peak(meter.get(), channel, &channelPeak);
    peak = std::max(peak, channelPeak);
  }
  const double gain = clipLoudness - loudness;
  if (peak <= 0) return gain;
  const double peakDB = 20 * std::log10(peak);
  return std::min(gain, clipPeakCeiling - encoderHeadroom - peakDB);
}

struct EncoderDeleter {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// The frames as an MP3: 44.1 kHz joint stereo, variable rate at LAME's
// quality 2, no ID3 tag, and the encoder's own header frame (length and
// gapless playback) in front.
Result<std::string> encodeMP3(const std::vector<float>& frames) {
  const std::unique_ptr<lame_global_flags, EncoderDeleter> lame(lame_init());
  const auto failed = [](std::string reason) {
    return std::unexpected(Error::failed({}, {}, std::move(reason)));
  };
  if (!lame) return failed("out of memory");
  lame_set_in_samplerate(lame.get(), streamRate);
  lame_set_out_samplerate(lame.get(), streamRate);
  lame_set_num_channels(lame.get(), streamChannels);
  lame_set_VBR(lame.get(), vbr_default);
  lame_set_VBR_quality(lame.get(), 2);
  lame_set_write_id3tag_automatic(lame.get(), 0);
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (lame_init_params(lame.get()) < 0) return failed("the MP3 encoder could not be set up");
  const std::size_t count = frames.size() / streamChannels;
  std::string mp3;
  constexpr std::size_t chunk = 8192;
  std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
  for (std::size_t done = 0; done < count; done += chunk) {
    const std::size_t take = std::min(chunk, count - done);
    const int made = lame_encode_buffer_interleaved_ieee_float(
        lame.get(), frames.data() + done * streamChannels, static_cast<int>(take), buffer.data(),
        static_cast<int>(buffer.size()));
    if (made < 0) return failed("the MP3 encoder failed");
    mp3.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(made));
  }
  const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (flushed < 0) return failed("the MP3 encoder failed");
  mp3.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(flushed));
  // The header frame written first was a placeholder: it now gets its figures.
  const std::size_t header = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
  if (header > 0 && header <= mp3.size()) std::copy_n(buffer.data(), header, mp3.begin());
  return mp3;
}

Result<Clip> clipOf(AudioStream& stream, const ClipRequest& request) {
  auto profile = measureSong(stream);
  if (!profile) return std::unexpected(profile.error());
  const double songSeconds = profile->Seconds;
  std::optional<ClipWindow> window;
  if (request.Start) {
    if (*request.Start >= songSeconds - 1) {
      return std::unexpected(Error::failed({}, {}, "the song is only " + minutesText(songSeconds) + " long"));
    }
    const double length = std::min(request.Seconds, songSeconds);
    window = ClipWindow{std::clamp(*request.Start, 0.0, songSeconds - length), length};
  } else {
    if (profile->EndSounding <= profile->FirstSounding) {
      return std::unexpected(Error::failed({}, {}, "it holds nothing but silence"));
    }
    window = chooseWindow(*profile, request.Seconds, request.Away);
    if (!window) return std::unexpected(Error::failed({}, {}, "the song has no other part of that length"));
  }
  stream.setRate(streamRate);
  if (auto sought = stream.seekToFrame(std::llround(window->Start * streamRate)); !sought) {
    return std::unexpected(sought.error());
  }
  const auto wanted = static_cast<std::size_t>(std::llround(window->Length * streamRate)) * streamChannels;
  std::vector<float> frames;
  frames.reserve(wanted + streamRate / 10 * streamChannels);
  while (frames.size() < wanted) {
    auto more = stream.read(frames);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
  }
  frames.resize(std::min(frames.size(), wanted));
  if (frames.empty()) return std::unexpected(Error::failed({}, {}, "no sound could be decoded there"));
  window->Length = static_cast<double>(frames.size() / streamChannels) / streamRate;
  fade(frames);
  auto gain = levellingGain(frames);
  if (!gain) return std::unexpected(gain.error());
  const auto factor = static_cast<float>(std::pow(10.0, *gain / 20));
  for (float& sample : frames) sample *= factor;
  auto mp3 = encodeMP3(frames);
  if (!mp3) return std::unexpected(mp3.error());
  return Clip{std::move(*mp3), *window, songSeconds, *gain};
}

// The error of a clip of `song`, naming the song.
Error namingSong(Error error, const std::string& song) {
  if (error.Path.empty()) error.Path = song;
  return error;
}

}  // namespace

Result<Clip> makeClip(const std::string& song, const ClipRequest& request) {
  auto stream = AudioStream::open(song);
  if (!stream) return std::unexpected(stream.error());
  auto clip = clipOf(*stream, request);
  if (!clip) return std::unexpected(namingSong(std::move(clip.error()), song));
  return clip;
}

Result<Clip> makeClipOfBytes(std::string_view bytes, const ClipRequest& request) {
  auto stream = AudioStream::openBytes(bytes);
  if (!stream) return std::unexpected(stream.error());
  return clipOf(*stream, request);
}

}  // namespace vg
