// Console answers and the closing wait.
#include "console.h"

#include <istream>
#include <ostream>

#include "text.h"

namespace vg {

std::string readAnswer(Console& console) {
  console.out.flush();
  std::string line;
  if (!std::getline(console.in, line)) return {};
  return trim(line);
}

void pause(Console& console) {
  console.out << "\nPress Enter to close...";
  readAnswer(console);
}

}  // namespace vg
