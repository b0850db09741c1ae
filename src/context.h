// What a run's work asks through: the image services (the web client and
// their addresses), the pauses, the random source, and the picture names
// given so far. The run flow makes one per run and hands it down; tests
// make their own.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "search_step.h"
#include "services.h"
#include "shuffle.h"

namespace vg {

struct RunContext {
  Services Sources;
  // The run's one pause: the photo search's and the one after each
  // question (the web client holds the same for its 429 waits).
  SleepFunction Sleep;
  // Orders numbered questions; seeded anew in every process.
  std::mt19937_64 Random = newRandomSource();
  // The picture names this run gave its questions so far, by their
  // fileNameKey, each with the file of the question that has it.
  std::map<std::string, std::string> PictureNames = {};
  // With the word review: the searches that may add other pictures to a
  // question's photo after the run (see gatherAlternatives), by the file
  // name of its picture.
  std::map<std::string, std::vector<SearchStep>> OtherSearches = {};
  // The language the answers are written in (see language.h).
  std::string Language = "en";
};

}  // namespace vg
