// Reading the tags of 1,000 tagged MP3 tracks with collectTracks: plain
// ones, then ones that each carry a 2 MB cover, with the peak resident size
// of the process after each.
//
//   build/vinegrid_tracks_bench
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>

#include "audio_support.h"
#include "tracks.h"

namespace fs = std::filesystem;

namespace {

// 1,000 copies of one tagged MP3 made once with ffmpeg, with a cover of
// `coverBytes` if that is not 0 (the covered copies are hard links, so that
// they do not take 2 GB of disk).
class Songs {
 public:
  explicit Songs(std::size_t coverBytes)
      : root_(fs::temp_directory_path() / ("vinegrid-bench-songs-" + std::to_string(coverBytes))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    const fs::path first = root_ / "Artist 0 - Title 0.mp3";
    vg::test::makeAudio(first, {"A Song", "The Band", "Record"});
    if (coverBytes > 0) vg::test::addMp3Picture(first, coverBytes);
    for (int i = 1; i < 1000; ++i) {
      const fs::path copy =
          root_ / ("Artist " + std::to_string(i) + " - Title " + std::to_string(i) + ".mp3");
      if (coverBytes > 0) {
        fs::create_hard_link(first, copy);
      } else {
        fs::copy_file(first, copy);
      }
    }
  }
  ~Songs() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string folder() const { return root_.string(); }

 private:
  fs::path root_;
};

// The peak resident size of the process so far, in MB.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void readTracks(benchmark::State& state, const Songs& songs) {
  for (auto _ : state) {
    auto tracks = vg::collectTracks(songs.folder());
    if (tracks.size() != 1000 || tracks[0].Title != "A Song") state.SkipWithError("wrong tracks");
    if (!tracks[0].HasCover && state.range(0) > 0) state.SkipWithError("no cover seen");
    benchmark::DoNotOptimize(tracks.data());
  }
  state.counters["peak_MB"] = peakMegabytes();
}

void ReadThousandTracks(benchmark::State& state) {
  static const Songs songs(0);
  readTracks(state, songs);
}
BENCHMARK(ReadThousandTracks)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadThousandTracksWith2MBCovers(benchmark::State& state) {
  static const Songs songs(2 << 20);
  readTracks(state, songs);
}
BENCHMARK(ReadThousandTracksWith2MBCovers)->Arg(2 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
