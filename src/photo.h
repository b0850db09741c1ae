// The photo search for a question's answer.
#pragma once

#include <optional>
#include <string>

#include "picture.h"

namespace vg {

struct FoundPhoto {
  Picture Photo;       // fitted: neither side above 1280 pixels
  std::string Source;  // where it came from, for the console line
};

// A photo of `answer` for the topic word `topic`, or nothing. The web
// search is not built yet, so for now nothing is ever found and every
// question gets a label card.
std::optional<FoundPhoto> findPhoto(const std::string& answer, const std::string& topic);

}  // namespace vg
