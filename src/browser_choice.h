// The choice in the browser: while the console takes its lines, the round
// is also served for choosing on the loopback server (see choice_server.h
// and choice_page.h). The console and the page only say which question
// and what; every change runs here, one at a time on the run's thread,
// through the one path the console's lines take (applyChange), and the
// page's row is answered with what became of it (see choice_routes.h). An
// empty line or the end of console input, or the page's Done, ends the
// choice for both.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "choice.h"

namespace vg {

// Runs the choice (see choosePictures) with the page served too. Prints
// "Choose in the browser: ADDRESS" and shows the page with `openPage`
// (given a file that leads the browser to the address, never the address
// on a command line); `serving`, when given, is told the address (for
// tests). Where the server cannot start, the console's choice runs alone.
// Gives true when it ended with an empty line or the page's Done (then the
// closing wait has been had: the console's first line after the page's
// Done that is not a change; a change typed before the wait was shown is
// answered first). The console's lines are read on a thread of their own,
// one when the run's thread asks for it; every line and request is handled
// on the run's thread in the order it came. However the choice ends, the page's requests
// are answered and its threads joined; an exception waits for the line
// being read, after saying so.
bool chooseInBrowser(ChoiceSession& session, const std::function<void(const std::string& page)>& openPage,
                     const std::function<void(const std::string& address)>& serving = {});

}  // namespace vg
