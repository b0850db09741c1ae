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
#include "fetch.h"
#include "sources.h"

namespace vg {

// The pause after every question, whatever became of it, so that the
// requests of consecutive questions start at least this far apart.
inline constexpr std::chrono::milliseconds pauseAfterQuestion{180};

// What a run takes from the world besides its console: tests replace these.
struct RunEnvironment {
  DialogHost Dialogs;
  // Every pause of the run: the photo search's, the one after each
  // question and the web client's wait before repeating a 429.
  SleepFunction Sleep;
  // How the run's one web client is set up, and where the image services are.
  WebClientSettings Web;
  ServiceAddresses Addresses;
  // Shows the review page to the host when the choice of pictures begins;
  // nothing when empty.
  std::function<void(const std::string& page)> OpenPage = {};
  // The language the system is set to (see systemLanguage): the answers'
  // language when the command line names none.
  std::string SystemLanguage = "en";
};

// The dialogs of this platform, a real sleep, a default web client, the
// real image services, the review page opened in the browser when a
// person types at the console (never when the answers come from a pipe or
// a file), and the system's language.
RunEnvironment defaultEnvironment();

// Runs the whole program with `arguments` (those after the program name),
// reading answers from `in` and writing every line to `out`. Gives the exit
// code: 0 after a run that found something, 1 otherwise and after an early
// stop.
int runVinegrid(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                const RunEnvironment& environment);

}  // namespace vg
