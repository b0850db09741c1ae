// Decoded audio of a song file of any format the song side reads, through
// FFmpeg's libraries: a stream of stereo float frames at one rate (44.1 kHz
// unless set otherwise), read block by block from the start or from a
// point, never held whole. The file is
// read through the program's own file stream (no FFmpeg protocol is used),
// and bytes in memory read the same way, for the fuzzer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace vg {

// The rate a stream gives unless set otherwise, and the channels it always
// gives, whatever the file holds.
inline constexpr int streamRate = 44100;
inline constexpr int streamChannels = 2;

class AudioStream {
 public:
  // The song at `path`; the error says in plain words why it cannot be
  // decoded (empty, not audio, no audio stream, a form no decoder reads).
  static Result<AudioStream> open(const std::string& path);
  // The same over bytes in memory, which must outlive the stream.
  static Result<AudioStream> openBytes(std::string_view bytes);

  AudioStream(AudioStream&&) noexcept;
  AudioStream& operator=(AudioStream&&) noexcept;
  ~AudioStream();

  // Appends the next decoded frames (interleaved left, right) to `frames`;
  // false, with nothing appended, at the end of the stream. A damaged
  // packet is skipped as players skip it; an error only when nothing at all
  // could be decoded.
  Result<bool> read(std::vector<float>& frames);

  // Makes the frames read from now on come at `rate` Hz.
  void setRate(int rate);

  // Makes the next read start with the frame `frame` (counted at the
  // stream's rate from its first, as read from the start gives them): the container is
  // asked to seek and the frames before it are dropped; where its times
  // cannot be trusted, the stream is read again from the start.
  Result<> seekToFrame(std::int64_t frame);

  struct State;

 private:
  explicit AudioStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vg
