// The run flow: title and banner, options, input folders, output folder,
// the numbering question, the loop over folders and questions, the totals
// and the exit code.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "dialogs.h"
#include "scan.h"

namespace vg {

// What a run takes from the world besides its console: tests replace these.
struct RunEnvironment {
  DialogHost Dialogs;
  // Blocks for the given time; the pause after each question goes here.
  std::function<void(std::chrono::milliseconds)> Sleep;
};

// The dialogs of this platform and a real sleep.
RunEnvironment defaultEnvironment();

// Runs the whole program with `arguments` (those after the program name),
// reading answers from `in` and writing every line to `out`. Gives the exit
// code: 0 after a run that found something, 1 otherwise and after an early
// stop.
int runVinegrid(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                const RunEnvironment& environment);

// Puts the questions into uniformly random order, differently on each run.
void shuffleItems(std::vector<Item>& items);

}  // namespace vg
