// Writing the review page of a 1,000-question run (photos, label cards,
// pictures already there, save errors and songs mixed as a real run has
// them), beside copying the finished page, the floor any writer of a file
// that size stands on.
//
//   build/vinegrid_review_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "paths.h"
#include "review.h"

namespace fs = std::filesystem;

namespace {

std::vector<vg::Entry> roundOf1000() {
  std::vector<vg::Entry> cards;
  for (int index = 0; index < 1000; ++index) {
    vg::Entry card;
    const std::string n = std::to_string(index);
    card.Clue = "Capital of country number " + n;
    card.Answer = "Caf\xC3\xA9 & City " + n;
    card.FileName = "QQW_" + card.Clue + "^^_" + card.Answer + ".jpg";
    switch (index % 10) {
      case 0: card.Result = vg::Outcome::LabelCard; break;
      case 1: card.Result = vg::Outcome::AlreadyThere; break;
      case 2:
        card.Result = vg::Outcome::Failed;
        card.Failure = vg::Error::failed("rename", "/quiz/" + card.FileName + ".part /quiz/" + card.FileName,
                                         "Is a directory");
        break;
      case 3:
        card.Song = true;
        card.Result = vg::Outcome::Written;
        card.Title = "Song <" + n + ">";
        card.Artist = "Artist " + n;
        break;
      default: card.Result = vg::Outcome::Written;
    }
    if (card.Result != vg::Outcome::LabelCard && !card.Song) {
      card.Picture.Source = "wikipedia: City " + n;
      card.Picture.URL = "https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/City_" + n +
                         "_skyline (2019).jpg/1280px-City_" + n + ".jpg";
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

const fs::path& scratch() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / "vinegrid-review-bench";
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

void ReviewWrite1000(benchmark::State& state) {
  const std::vector<vg::Entry> cards = roundOf1000();
  const std::string path = (scratch() / "REZA_Quiz review.html").string();
  for (auto _ : state) {
    const std::string page = vg::reviewPage("REZA_Quiz", cards, {700, 100, 100, 100});
    if (!vg::writeFileThroughPart(path, page)) state.SkipWithError("not written");
    state.counters["bytes"] = static_cast<double>(page.size());
  }
}
BENCHMARK(ReviewWrite1000)->Unit(benchmark::kMillisecond);

void ReviewCopy1000(benchmark::State& state) {
  const std::vector<vg::Entry> cards = roundOf1000();
  const fs::path source = scratch() / "page.html";
  if (!vg::writeFileThroughPart(source.string(), vg::reviewPage("REZA_Quiz", cards, {700, 100, 100, 100}))) {
    state.SkipWithError("not written");
  }
  for (auto _ : state) fs::copy_file(source, scratch() / "copy.html", fs::copy_options::overwrite_existing);
}
BENCHMARK(ReviewCopy1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
