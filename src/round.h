// The questions of an output folder as one round: the line that announces
// each, the names they are written under, and the numbers that make one
// round of an output folder over several runs: a
// numbered question already there keeps its number, and new questions take
// the numbers no file there holds, so that a round made in two or three
// runs is numbered 1 to N, each once.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qqw.h"

namespace vg {

// The number a question file's name begins with ("07 QQW_…" gives 7):
// up to nine digits and a space before "QQW_" (more digits are no number
// this program writes); nothing for a name without one.
std::optional<std::int64_t> roundNumberOf(std::string_view fileName);

// The positions of a run's numbered questions, given their file names
// without a number (`names`, in the run's order), in `outputFolder`. A name
// that a numbered file there has ("07 " and the name) keeps that number;
// the others take the numbers no numbered file there holds, from 1 up, in
// order. Each Total is the size of the whole round (the numbers held there
// and this run's new ones), which sets the width of the numbers. An
// unreadable or missing folder holds no numbers.
std::vector<Position> roundPositions(const std::string& outputFolder, const std::vector<std::string>& names);

// What names a question's file: its clue, its answer and the file's
// extension (".jpg" for a picture, the song's own for a copy).
struct RoundQuestion {
  std::string Clue;
  std::string Answer;
  std::string Extension;
};

// The file names of a run's `questions` (in the run's order) in
// `outputFolder`: questionFileName of each, numbered by roundPositions when
// `numbered`.
std::vector<std::string> roundFileNames(const std::string& outputFolder,
                                        const std::vector<RoundQuestion>& questions, bool numbered);

// Prints the line that begins a question of the run: "  [N/TOTAL] ANSWER",
// N counted from 1, and flushes it, so that a slow search shows which
// question it is at.
void announceQuestion(std::ostream& out, std::size_t index, std::size_t total, std::string_view answer);

// True when a file of more than `presentBytes` bytes is at `path` and
// `refresh` is off: the question's file of an earlier run, left alone.
bool keptFromEarlierRun(const std::string& path, std::uintmax_t presentBytes, bool refresh);

}  // namespace vg
