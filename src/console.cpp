// Console answers, choices, outcome lines and the closing wait.
#include "console.h"

#include <cctype>
#include <istream>
#include <ostream>

#include "text.h"

namespace vg {

// Gives nothing only when no character could be read: a last line without a line break still
// counts as an answer. A failed stream stays failed, so later calls return at once instead of
// waiting.
std::optional<std::string> readLine(Console& console) {
  console.out.flush();
  std::string line;
  if (!std::getline(console.in, line)) return std::nullopt;
  return trim(line);
}

std::string readAnswer(Console& console) { return readLine(console).value_or(std::string()); }

void printClosingWait(std::ostream& out) { out << "\nPress Enter to close..."; }

void pause(Console& console) {
  printClosingWait(console.out);
  readAnswer(console);
}

// With AskAgain the loop still ends when input runs out, because readAnswer then gives an empty
// answer and that takes the fallback. `fallback` must be a valid index of `choices`, since its
// meaning is also printed.
std::size_t askChoice(Console& console, std::string_view prompt, const std::vector<Choice>& choices,
                      std::size_t fallback, OnUnknown onUnknown) {
  for (;;) {
    console.out << prompt;
    const std::string answer = readAnswer(console);
    if (answer.empty()) return fallback;
    // Only the first byte counts: "Yes" matches the key 'y'. The cast to unsigned char is needed
    // because tolower is undefined for negative values, which bytes of non-ASCII letters can be.
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(answer.front())));
    for (std::size_t index = 0; index < choices.size(); ++index) {
      if (choices[index].Key == first) return index;
    }
    if (onUnknown == OnUnknown::TakeDefault) return fallback;
    console.out << "Not understood: " << shown(answer) << ". Type";
    for (std::size_t index = 0; index < choices.size(); ++index) {
      // Three choices are joined by " ", ", " and " or "; two by " " and " or ".
      console.out << (index == 0                    ? " "
                      : index + 1 == choices.size() ? " or "
                                                    : ", ")
                  << static_cast<char>(std::toupper(static_cast<unsigned char>(choices[index].Key)))
                  << " for " << choices[index].Meaning;
    }
    console.out << "; an empty line takes " << choices[fallback].Meaning << ".\n";
  }
}

void printWritten(std::ostream& out, std::string_view source, std::string_view fileName) {
  out << outcomeIndent << shown(source) << "  \u2192  " << shown(fileName) << '\n';
}

void printFailure(std::ostream& out, std::string_view what, std::string_view reason) {
  out << outcomeIndent << what << ": " << shown(reason) << '\n';
}

}  // namespace vg
