// Question processing: one question file in, one picture file out (a photo
// or a label card) under the question's name in the output folder, then the
// source text file retired. Each step is a call of its own: the name and
// the picture already there, the search, the photo or card, writing it
// with its record, the outcome line, retiring the source.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "context.h"
#include "options.h"
#include "outcome.h"
#include "scan.h"

namespace vg {

// Pictures at most this large are taken as not there and written again.
inline constexpr std::uintmax_t presentPictureBytes = 4000;

// Handles the question `item`, whose picture is named `fileName` in
// `outputFolder` (see roundFileNames), searching for its photo through
// `context`, and prints its outcome lines on `out`. Unless
// `options.Refresh` is on, a picture already there is left alone; a
// question that is a picture in the output folder itself is its own
// picture. A second question of the run whose picture has the same name
// (in any case) is not written. A source whose extension is ".txt" (any
// case) is retired once its picture is written: deleted when
// `options.Replace` is on, renamed with ".off" appended otherwise; a
// failure to retire it is ignored. When the search failed for the network,
// nothing is written and the source is kept. With `options.Review`, a
// photo's credit is looked up, and a picture already there is read back.
Entry process(std::ostream& out, RunContext& context, const Item& item, const RunOptions& options,
              const std::string& outputFolder, const std::string& fileName);

}  // namespace vg
