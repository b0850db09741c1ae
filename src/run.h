// The run flow: title and banner, options, input folders, output folder,
// the numbering question, the loop over folders and questions, the totals
// and the exit code.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "dialogs.h"
#include "fetch.h"
#include "scan.h"
#include "sources.h"

namespace vg {

// What a run takes from the world besides its console: tests replace these.
struct RunEnvironment {
  DialogHost Dialogs;
  // Blocks for the given time: the pauses of the photo search and after
  // each question.
  std::function<void(std::chrono::milliseconds)> Sleep;
  // The web client shared by every request of the run, and where the image
  // services are.
  std::shared_ptr<WebClient> Client;
  ServiceAddresses Addresses;
};

// The dialogs of this platform, a real sleep, a new web client and the real
// image services.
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
