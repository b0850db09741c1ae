// The question scan over a tree of 20,000 files in nested folders, about
// half of them question files, beside `find DIR -type f` over the same tree.
//
//   build/vinegrid_bench --benchmark_filter=Scan
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scan.h"

namespace fs = std::filesystem;

namespace {

// Builds the tree once: 20 topic folders of 10 subfolders of 100 files.
class Tree {
 public:
  Tree() : root_(fs::temp_directory_path() / "vinegrid-bench-tree") {
    fs::remove_all(root_);
    int count = 0;
    for (int topic = 0; topic < 20; ++topic) {
      for (int part = 0; part < 10; ++part) {
        const fs::path folder =
            root_ / ("Topic " + std::to_string(topic)) / ("Round " + std::to_string(part));
        fs::create_directories(folder);
        for (int file = 0; file < 100; ++file, ++count) {
          const std::string name =
              count % 2 == 0 ? "QQW_Capital of country " + std::to_string(count) + "^^_City " +
                                   std::to_string(count) + ".txt"
                             : "notes " + std::to_string(count) + (count % 4 == 1 ? ".txt" : ".mp3");
          std::ofstream(folder / name) << "x";
        }
      }
    }
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const Tree& tree() {
  static const Tree instance;
  return instance;
}

void ScanCollect(benchmark::State& state) {
  const std::string root = tree().root().string();
  for (auto _ : state) {
    auto items = vg::collect(root);
    benchmark::DoNotOptimize(items.data());
    if (items.size() != 10000) state.SkipWithError("wrong number of questions");
  }
}
BENCHMARK(ScanCollect)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanFind(benchmark::State& state) {
  const std::string command = "find '" + tree().root().string() + "' -type f > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}
BENCHMARK(ScanFind)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
