// The console dialogue: the streams a run reads its answers from and writes
// its lines to, one trimmed line per answer, the questions that offer a
// choice, the shape of a question's outcome lines, and the wait before
// exit.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

struct Console {
  std::istream& in;
  std::ostream& out;
};

// Flushes what was printed, then reads one line and trims white space from
// both ends; nothing at the end of input (or on a read error), at once and
// every time after.
std::optional<std::string> readLine(Console& console);

// readLine, the end of input given as an empty answer.
std::string readAnswer(Console& console);

// Prints the closing wait's words: an empty line and "Press Enter to
// close...".
void printClosingWait(std::ostream& out);

// Prints the closing wait's words and waits for one line or the end of
// input.
void pause(Console& console);

// One answer a console question takes: the character an answer begins
// with (lower-case), and what it means, in words.
struct Choice {
  char Key;
  std::string Meaning;
};

// What a console question does with an answer that begins with none of
// its keys.
enum class OnUnknown {
  TakeDefault,  // the default, as an empty answer
  AskAgain,     // says what it understood and what it takes, and asks again
};

// Prints `prompt` and reads an answer (readAnswer), matched by its first
// character, lower-cased, against the keys of `choices`; gives the index
// of the choice. An empty line and the end of input take
// `choices[fallback]`; an answer beginning with no key is handled as
// `onUnknown` says.
std::size_t askChoice(Console& console, std::string_view prompt, const std::vector<Choice>& choices,
                      std::size_t fallback, OnUnknown onUnknown);

// The indent of a question's outcome lines: eleven spaces.
inline constexpr std::string_view outcomeIndent = "           ";

// Prints a question's outcome line for a file written: the indent, the
// source as shown(), "  →  " and the file's name as shown().
void printWritten(std::ostream& out, std::string_view source, std::string_view fileName);

// Prints a question's outcome line that says why it failed: the indent,
// `what` ("save error", "kept for the next run"…), ": " and the reason as
// shown().
void printFailure(std::ostream& out, std::string_view what, std::string_view reason);

}  // namespace vg
