// Question file names: reading them (`parseQQW`), making any text fit in a
// file name (`safeName`) and composing the names the program writes
// (`questionFileName`).
//
// A question file is named: optional position prefix (digits and white
// space), "QQW_", the clue ("^^" standing for "?"), "^^_", the answer, and
// an extension.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vg {

class Pattern;

// The question-name pattern "(?i)^(?:\d+\s+)?QQW_(.+)$", compiled once on
// first use. It matches bytes rather than UTF-8 characters so that names
// which are not valid UTF-8 are still read; every literal in it is ASCII, so
// on valid UTF-8 it behaves exactly like the character-based form.
const Pattern& qqwPattern();

struct QuestionName {
  std::string Clue;    // may be empty
  std::string Answer;  // never empty
};

// Reads clue and answer from the last element of `path` (after the last "/"
// or "\"), without its extension. Nothing when the name is not a question
// file name. Bytes that are not valid UTF-8 are kept as they are.
std::optional<QuestionName> parseQQW(std::string_view path);

// The replacements `safeName` makes, tried at each position in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> nameReplacements{{
    {"<", ""},
    {">", ""},
    {":", " -"},
    {"\"", ""},
    {"/", "-"},
    {"\\", "-"},
    {"|", "-"},
    {"?", ""},
    {"*", ""},
    {"^^", ""},
}};

// `text` with the characters Windows forbids in file names replaced or
// removed, trimmed; "Unknown" when nothing is left.
std::string safeName(std::string_view text);

// A question's place among the questions of its folder, counted from 1.
struct Position {
  std::int64_t Index = 1;
  std::int64_t Total = 1;
};

// How many digits a position of a round of `total` questions is written
// with at least: 3 for 100 or more, else 2.
int positionWidth(std::int64_t total);

// The number `index` of a round of `total` questions as a file name begins
// with it: zero-padded to positionWidth of the total ("07", "007").
std::string positionNumber(std::int64_t index, std::int64_t total);

// The name of a question file the program writes:
// [position prefix] "QQW_" safe clue "^^_" safe answer extension. With a
// position (numbering on), the prefix is its index zero-padded to
// positionWidth of the total, then a space.
std::string questionFileName(std::string_view clue, std::string_view answer, std::string_view extension,
                             std::optional<Position> numbered);

}  // namespace vg
