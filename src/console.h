// The console dialogue: the streams a run reads its answers from and writes
// its lines to, one trimmed line per answer, and the wait before exit.
#pragma once

#include <iosfwd>
#include <string>

namespace vg {

struct Console {
  std::istream& in;
  std::ostream& out;
};

// Flushes what was printed, then reads one line and trims white space from
// both ends. At end of input (or on a read error) the answer is empty, at
// once and every time after.
std::string readAnswer(Console& console);

// Prints an empty line and "Press Enter to close..." and waits for one line
// or the end of input.
void pause(Console& console);

}  // namespace vg
