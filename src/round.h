// Numbers that make one round of an output folder over several runs: a
// numbered question already there keeps its number, and new questions take
// the numbers no file there holds, so that a round made in two or three
// runs is numbered 1 to N, each once.
#pragma once

#include <cstdint>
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

}  // namespace vg
