// The photo search: for one answer and its topic word, walks a fixed ladder
// of sources (PokeAPI, planned Wikipedia titles, Commons photographs of
// capitals and countries, Wikipedia search, Commons search, Openverse) and
// returns the first candidate picture that downloads, is large enough and
// decodes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "context.h"
#include "picture.h"
#include "sources.h"
#include "topic.h"

namespace vg {

struct FoundPhoto {
  Picture Photo;       // fitted: neither side above 1280 pixels
  std::string Source;  // where it came from, for the console line
  Candidate Picked;    // its address as its source gave it, and what is known of its credit
};

// Candidates smaller than this many bytes are not decoded.
inline constexpr std::size_t smallestCandidateBytes = 4000;
inline constexpr std::chrono::milliseconds pauseAfterTitle{80};
inline constexpr std::chrono::milliseconds pauseAfterPhotographQuery{60};
inline constexpr std::chrono::milliseconds pauseAfterCommonsQuery{80};

// A photo of `answer` for `topic`, or nothing, asked through the context's
// services and pausing with its Sleep. Sets the services' FlagPictures
// switch (on only for Topic::Flag), which stays
// so until the next search. Every candidate URL is downloaded at most once
// per call. When no photo was found and a request failed for the network
// (see isNetworkFailure), the first such failure is the result instead of
// nothing: the services could not say that there is no photo. The pause
// after an attempt is left out when its service's host rests (see
// WebClient::rests). Prints nothing.
Result<std::optional<FoundPhoto>> findPhoto(RunContext& context, const std::string& answer, Topic topic);

}  // namespace vg
