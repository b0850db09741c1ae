// Planning a photo search: which Wikipedia page titles to try and which
// search phrases to send, by the answer and its topic, drawing on the
// landmark and fish tables. Pure functions: no requests, no failures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "landmarks.h"
#include "topic.h"

namespace vg {

// Trims each entry and drops empty ones and those equal, ignoring letter
// case, to an earlier one; the first form keeps its place.
std::vector<std::string> unique(const std::vector<std::string>& texts);

// The landmark titles of the three landmark tables for the answer, looked
// up with the trimmed lower-cased answer and with its spaces removed.
std::vector<std::string> landmarkHints(std::string_view answer);

// The Wikipedia page titles whose lead images are tried, in order.
std::vector<std::string> titlesFor(std::string_view answer, Topic topic);

// The search phrases for Commons, Wikipedia search and Openverse, in order.
std::vector<std::string> searchQueries(std::string_view answer, Topic topic);

}  // namespace vg
