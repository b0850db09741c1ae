// Decoding songs with FFmpeg's libavformat, libavcodec and libswresample,
// over the program's own file reading.
#include "audio_stream.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform.h"

namespace vg {

namespace {

// Where the demuxer reads from: a file or bytes in memory.
struct Input {
  std::ifstream File;
  std::string_view Bytes;
  bool InMemory = false;
  std::int64_t Size = 0;
  std::int64_t Position = 0;  // in memory only
};

int readInput(void* opaque, std::uint8_t* buffer, int size) {
  Input& input = *static_cast<Input*>(opaque);
  if (input.InMemory) {
    const std::int64_t left = input.Size - input.Position;
    if (left <= 0) return AVERROR_EOF;
    const int count = static_cast<int>(std::min<std::int64_t>(left, size));
    std::copy_n(input.Bytes.data() + input.Position, count, buffer);
    input.Position += count;
    return count;
  }
  input.File.read(reinterpret_cast<char*>(buffer), size);
  const auto count = static_cast<int>(input.File.gcount());
  if (count > 0) return count;
  return input.File.eof() ? AVERROR_EOF : AVERROR(EIO);
}

std::int64_t seekInput(void* opaque, std::int64_t offset, int whence) {
  Input& input = *static_cast<Input*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) return input.Size;
  whence &= ~AVSEEK_FORCE;
  std::int64_t target = offset;
  if (whence == SEEK_CUR) {
    // A read that met the end leaves the stream failed, and tellg would say -1.
    if (!input.InMemory) input.File.clear();
    target += input.InMemory ? input.Position : static_cast<std::int64_t>(input.File.tellg());
  } else if (whence == SEEK_END) {
    target += input.Size;
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (target < 0 || target > input.Size) return -1;
  if (input.InMemory) {
    input.Position = target;
  } else {
    input.File.clear();
    input.File.seekg(target);
    if (!input.File) return -1;
  }
  return target;
}

constexpr int inputBufferBytes = 64 * 1024;
// Damaged packets a stream may have before its first frame decodes.
constexpr int mostBadPacketsBeforeSound = 200;

}  // namespace

struct AudioStream::State {
  std::string Path;  // for errors; empty in memory
  Input Source;
  AVIOContext* IO = nullptr;
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  SwrContext* Resampler = nullptr;
  AVPacket* Packet = nullptr;
  AVFrame* Frame = nullptr;
  int Stream = -1;
  AVRational TimeBase{1, 1};
  int Rate = streamRate;  // of the frames given
  // The resampler's input, to notice a stream that changes it mid-way.
  int InRate = 0;
  int InFormat = -1;
  AVChannelLayout InLayout{};
  bool Draining = false;
  bool Ended = false;
  bool DecodedAny = false;
  int BadPackets = 0;
  // The time of the first frame read from the start, in seconds; NaN
  // when it has none (then seeks read from the start again).
  double FirstTime = std::numeric_limits<double>::quiet_NaN();
  bool FromStart = true;
  std::int64_t SeekTarget = -1;  // after a seek: the frame the next read must start with
  std::int64_t DropFrames = 0;   // frames still to drop before it

  ~State() {
    closeDemuxer();
    av_channel_layout_uninit(&InLayout);
  }

  void closeDemuxer() {
    swr_free(&Resampler);
    avcodec_free_context(&Codec);
    if (Format != nullptr) avformat_close_input(&Format);
    if (IO != nullptr) {
      av_freep(&IO->buffer);
      avio_context_free(&IO);
    }
    av_packet_free(&Packet);
    av_frame_free(&Frame);
  }

  Error failure(std::string reason) const { return Error::failed({}, Path, std::move(reason)); }

  // Opens the container and the decoder of its best audio stream, reading
  // from the start of the input.
  Result<> openDemuxer() {
    closeDemuxer();
    if (seekInput(&Source, 0, SEEK_SET) != 0) return std::unexpected(failure("it could not be read"));
    auto* buffer = static_cast<unsigned char*>(av_malloc(inputBufferBytes));
    IO = buffer == nullptr
             ? nullptr
             : avio_alloc_context(buffer, inputBufferBytes, 0, &Source, readInput, nullptr, seekInput);
    Format = avformat_alloc_context();
    Packet = av_packet_alloc();
    Frame = av_frame_alloc();
    if (IO == nullptr || Format == nullptr || Packet == nullptr || Frame == nullptr) {
      if (IO == nullptr) av_free(buffer);
      return std::unexpected(failure("out of memory"));
    }
    Format->pb = IO;
    Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name hints at the format where the bytes alone say little (raw AAC).
    if (avformat_open_input(&Format, Path.c_str(), nullptr, nullptr) < 0) {
      return std::unexpected(failure("it is not audio in a form this program reads"));
    }
    if (avformat_find_stream_info(Format, nullptr) < 0) {
      return std::unexpected(failure("its audio could not be made out"));
    }
    const AVCodec* decoder = nullptr;
    Stream = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (Stream == AVERROR_DECODER_NOT_FOUND) {
      return std::unexpected(
          failure("its audio is in a form this program cannot decode (protected, or unknown)"));
    }
    if (Stream < 0) return std::unexpected(failure("it holds no audio"));
    for (unsigned i = 0; i < Format->nb_streams; ++i) {
      if (static_cast<int>(i) != Stream) Format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* stream = Format->streams[Stream];
    TimeBase = stream->time_base;
    Codec = avcodec_alloc_context3(decoder);
    if (Codec == nullptr) return std::unexpected(failure("out of memory"));
    if (avcodec_parameters_to_context(Codec, stream->codecpar) < 0 ||
        avcodec_open2(Codec, decoder, nullptr) < 0) {
      return std::unexpected(failure("its audio is in a form this program cannot decode"));
    }
    Draining = false;
    Ended = false;
    return {};
  }

  // The resampler for the frame in Frame, made again when the stream's
  // rate, sample format or channels change.
  bool prepareResampler() {
    AVChannelLayout layout{};
    if (Frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || Frame->ch_layout.nb_channels <= 0) {
      const int channels =
          Frame->ch_layout.nb_channels > 0 ? Frame->ch_layout.nb_channels : Codec->ch_layout.nb_channels;
      if (channels <= 0) return false;
      av_channel_layout_default(&layout, channels);
    } else if (av_channel_layout_copy(&layout, &Frame->ch_layout) < 0) {
      return false;
    }
    if (Resampler != nullptr && InRate == Frame->sample_rate && InFormat == Frame->format &&
        av_channel_layout_compare(&InLayout, &layout) == 0) {
      av_channel_layout_uninit(&layout);
      return true;
    }
    swr_free(&Resampler);
    av_channel_layout_uninit(&InLayout);
    InLayout = layout;
    InRate = Frame->sample_rate;
    InFormat = Frame->format;
    if (InRate <= 0 || InRate > 1'000'000) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&Resampler, &stereo, AV_SAMPLE_FMT_FLT, Rate, &InLayout,
                            static_cast<AVSampleFormat>(InFormat), InRate, 0, nullptr) < 0 ||
        (Rate < streamRate && av_opt_set_int(Resampler, "filter_size", 4, 0) < 0) ||
        swr_init(Resampler) < 0) {
      swr_free(&Resampler);
      return false;
    }
    return true;
  }

  // Appends `count` converted frames from `input` (null to flush the
  // resampler), less those a seek still drops.
  void convert(const std::uint8_t** input, int count, std::vector<float>& frames) {
    if (Resampler == nullptr) return;
    const int room = swr_get_out_samples(Resampler, count);
    if (room <= 0) return;
    const std::size_t had = frames.size();
    frames.resize(had + static_cast<std::size_t>(room) * streamChannels);
    auto* out = reinterpret_cast<std::uint8_t*>(frames.data() + had);
    const int made = swr_convert(Resampler, &out, room, input, count);
    frames.resize(had + static_cast<std::size_t>(std::max(made, 0)) * streamChannels);
    if (DropFrames > 0) {
      const std::int64_t drop = std::min<std::int64_t>(DropFrames, std::max(made, 0));
      frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(had),
                   frames.begin() +
                       static_cast<std::ptrdiff_t>(had + static_cast<std::size_t>(drop) * streamChannels));
      DropFrames -= drop;
    }
  }

  // The time of the frame in Frame, in seconds; NaN without one.
  double frameTime() const {
    const std::int64_t stamp =
        Frame->best_effort_timestamp != AV_NOPTS_VALUE ? Frame->best_effort_timestamp : Frame->pts;
    if (stamp == AV_NOPTS_VALUE) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(stamp) * av_q2d(TimeBase);
  }

  // Reads from the start again, dropping the frames before `frame`.
  Result<> rewindTo(std::int64_t frame) {
    if (auto opened = openDemuxer(); !opened) return opened;
    FromStart = true;
    SeekTarget = -1;
    DropFrames = frame;
    return {};
  }

  // After a seek, the first frame says where the stream landed: the
  // frames up to the target are dropped, or, where it landed after the
  // target or cannot say, the stream is read from the start instead.
  Result<bool> placeFrame() {
    const double landed = frameTime() - FirstTime;
    const double target = static_cast<double>(SeekTarget) / Rate;
    const std::int64_t frame = SeekTarget;
    SeekTarget = -1;
    if (!std::isfinite(landed) || landed > target + 0.001) {
      if (auto rewound = rewindTo(frame); !rewound) return std::unexpected(rewound.error());
      return false;
    }
    DropFrames = std::llround((target - landed) * Rate);
    return true;
  }
};

AudioStream::AudioStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioStream::AudioStream(AudioStream&&) noexcept = default;
AudioStream& AudioStream::operator=(AudioStream&&) noexcept = default;
AudioStream::~AudioStream() = default;

namespace {

// FFmpeg's own messages would interleave with the console's lines: the
// program says what went wrong in its own words.
void quietLibraries() {
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
}

}  // namespace

Result<AudioStream> AudioStream::open(const std::string& path) {
  quietLibraries();
  auto state = std::make_unique<State>();
  state->Path = path;
  state->Source.File.open(toPath(path), std::ios::binary);
  if (!state->Source.File) return std::unexpected(state->failure("it could not be opened"));
  state->Source.File.seekg(0, std::ios::end);
  state->Source.Size = static_cast<std::int64_t>(state->Source.File.tellg());
  if (state->Source.Size <= 0) return std::unexpected(state->failure("it is empty"));
  if (auto opened = state->openDemuxer(); !opened) return std::unexpected(opened.error());
  return AudioStream(std::move(state));
}

Result<AudioStream> AudioStream::openBytes(std::string_view bytes) {
  quietLibraries();
  auto state = std::make_unique<State>();
  state->Source.InMemory = true;
  state->Source.Bytes = bytes;
  state->Source.Size = static_cast<std::int64_t>(bytes.size());
  if (bytes.empty()) return std::unexpected(state->failure("it is empty"));
  if (auto opened = state->openDemuxer(); !opened) return std::unexpected(opened.error());
  return AudioStream(std::move(state));
}

Result<bool> AudioStream::read(std::vector<float>& frames) {
  State& s = *state_;
  const std::size_t had = frames.size();
  while (!s.Ended) {
    const int received = avcodec_receive_frame(s.Codec, s.Frame);
    if (received == 0) {
      s.DecodedAny = true;
      if (s.FromStart) {
        s.FirstTime = s.frameTime();
        s.FromStart = false;
      }
      if (s.SeekTarget >= 0) {
        auto placed = s.placeFrame();
        if (!placed) return std::unexpected(placed.error());
        if (!*placed) continue;  // read from the start again
      }
      if (s.prepareResampler()) {
        s.convert(const_cast<const std::uint8_t**>(s.Frame->extended_data), s.Frame->nb_samples, frames);
      }
      av_frame_unref(s.Frame);
      if (frames.size() > had) return true;
      continue;
    }
    if (received == AVERROR_EOF) {
      s.convert(nullptr, 0, frames);
      s.Ended = true;
      break;
    }
    if (received != AVERROR(EAGAIN)) {
      // A frame the decoder gave up on: go on with the next packet.
      if (!s.DecodedAny && ++s.BadPackets > mostBadPacketsBeforeSound) break;
    }
    if (s.Draining) {
      s.Ended = true;
      break;
    }
    if (av_read_frame(s.Format, s.Packet) < 0) {
      // The end, or a file cut short: what was read is decoded to its end.
      avcodec_send_packet(s.Codec, nullptr);
      s.Draining = true;
      continue;
    }
    if (s.Packet->stream_index == s.Stream && avcodec_send_packet(s.Codec, s.Packet) < 0) {
      if (!s.DecodedAny && ++s.BadPackets > mostBadPacketsBeforeSound) {
        av_packet_unref(s.Packet);
        break;
      }
    }
    av_packet_unref(s.Packet);
  }
  if (!s.DecodedAny) return std::unexpected(s.failure("no sound could be decoded from it"));
  return frames.size() > had;
}

void AudioStream::setRate(int rate) {
  state_->Rate = rate;
  swr_free(&state_->Resampler);
}

Result<> AudioStream::seekToFrame(std::int64_t frame) {
  State& s = *state_;
  if (frame < 0) frame = 0;
  // Near the start, or where times are unknown, reading is surer than seeking.
  constexpr double readRatherThanSeek = 10;  // seconds
  const double seconds = static_cast<double>(frame) / s.Rate + s.FirstTime;
  if (static_cast<double>(frame) < readRatherThanSeek * s.Rate || !std::isfinite(s.FirstTime))
    return s.rewindTo(frame);
  const auto stamp = static_cast<std::int64_t>(std::floor(seconds / av_q2d(s.TimeBase)));
  if (av_seek_frame(s.Format, s.Stream, stamp, AVSEEK_FLAG_BACKWARD) < 0) return s.rewindTo(frame);
  avcodec_flush_buffers(s.Codec);
  swr_free(&s.Resampler);
  s.Draining = false;
  s.Ended = false;
  s.SeekTarget = frame;
  s.DropFrames = 0;
  return {};
}

}  // namespace vg
