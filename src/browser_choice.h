// The choice in the browser: while the console takes its lines, the round
// is also served for choosing on the loopback server (see choice_server.h
// and choice_page.h). The console and the page only say which question
// and what; every change runs here, one at a time on the run's thread,
// through the one path the console's lines take (applyChange), and the
// page's row is answered with what became of it. An empty line or the end
// of console input, or the page's Done, ends the choice for both.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "context.h"
#include "outcome.h"

namespace vg {

// How long a name of a picture sent by the page is kept for its credit.
inline constexpr std::size_t longestSentName = 100;

// Runs the choice (see choosePictures) with the page served too. Prints
// "Choose in the browser: ADDRESS" and shows the page with `openPage`
// (given a file that leads the browser to the address, never the address
// on a command line); `serving`, when given, is told the address (for
// tests). Where the server cannot start, the console's choice runs alone.
// Gives true when it ended with an empty line or the page's Done (then the
// closing wait has been had).
bool chooseInBrowser(Console& console, RunContext& context, const std::string& outputFolder,
                     std::string_view folderName, std::vector<Entry>& round, const Tally& totals,
                     const std::function<void(const std::string& page)>& openPage,
                     const std::function<void(const std::string& address)>& serving = {});

}  // namespace vg
