// Reading the tags of 1,000 tagged MP3 tracks with collectTracks.
//
//   build/vinegrid_tracks_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "tracks.h"

namespace fs = std::filesystem;

namespace {

// 1,000 copies of one tagged MP3 (with a cover) made once with ffmpeg.
class Songs {
 public:
  Songs() : root_(fs::temp_directory_path() / "vinegrid-bench-songs") {
    fs::remove_all(root_);
    fs::create_directories(root_);
    const fs::path first = root_ / "Artist 0 - Title 0.mp3";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=3 -metadata title='A Song' "
        "-metadata artist='The Band' -metadata album='Record' '" + first.string() + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    for (int i = 1; i < 1000; ++i) {
      fs::copy_file(first, root_ / ("Artist " + std::to_string(i) + " - Title " + std::to_string(i) + ".mp3"));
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

void ReadThousandTracks(benchmark::State& state) {
  static const Songs songs;
  for (auto _ : state) {
    auto tracks = vg::collectTracks(songs.folder());
    if (tracks.size() != 1000 || tracks[0].Title != "A Song") state.SkipWithError("wrong tracks");
    benchmark::DoNotOptimize(tracks.data());
  }
}
BENCHMARK(ReadThousandTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
