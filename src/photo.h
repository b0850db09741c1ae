// The photo search: for one answer and its topic, a plan of lookups (the
// ladder: PokeAPI, planned Wikipedia titles, Commons photographs of
// capitals and countries, Wikipedia search, Commons search, Openverse),
// walked in order until a candidate picture downloads, is large enough and
// decodes; on request, the other candidates the winning lookup gave.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fetch.h"
#include "picture.h"
#include "search_step.h"
#include "sources.h"
#include "topic.h"

namespace vg {

// Candidates smaller than this many bytes are not decoded.
inline constexpr std::size_t smallestCandidateBytes = 4000;
inline constexpr std::chrono::milliseconds pauseAfterTitle{80};
inline constexpr std::chrono::milliseconds pauseAfterPhotographQuery{60};
inline constexpr std::chrono::milliseconds pauseAfterCommonsQuery{80};

// The ladder for one question, in the order it is walked, and whether its
// filters let flag pictures through (for flag questions alone).
struct SearchPlan {
  std::vector<SearchStep> Steps;
  bool FlagPictures = false;
  // The steps (indexes into Steps) whose candidates may stand beside the
  // photo found as other pictures to choose from: the Commons and
  // Openverse searches of the answer's main phrase.
  std::vector<std::size_t> OthersFrom = {};
  // Where the searches of phrases begin (the Wikipedia, Commons and
  // Openverse searches of searchQueries): the steps before ask by name.
  std::size_t SearchesFrom = 0;
  // A failure met while the plan was made (Wikidata could not be heard):
  // what the search ends with when it finds nothing, as a failed step's.
  std::optional<Error> Trouble = {};
};

// The ladder for `answer` of `topic`: PokeAPI (Pokémon alone), the planned
// titles (titlesFor), the Commons photograph searches of every query
// (capitals and countries alone), the Wikipedia searches of the first
// three queries (searchQueries; for fish topics a hit must name a fish or
// the answer), the Commons searches of the first three, and the Openverse
// searches of the first two. Other pictures come from the Commons and the
// Openverse search of the first query.
SearchPlan photoSearchPlan(const std::string& answer, Topic topic);

struct FoundPhoto {
  Picture Photo;             // fitted: neither side above 1280 pixels
  LabelledCandidate Origin;  // the candidate it is, with its source label
};

struct PhotoSearch {
  std::optional<FoundPhoto> Photo;  // nothing when no candidate passed
  // When asked for: the candidates that the winning step gave after the
  // winner, in its order, none of them downloaded.
  std::vector<LabelledCandidate> Others;
  // When asked for: the plan's steps for other pictures (OthersFrom) that
  // the walk did not reach, to be asked later when Others is short.
  std::vector<SearchStep> MoreOthers = {};
};

// Why a picture was refused after it was read: what decodeAndFit takes.
inline constexpr std::string_view notAPhoto =
    "it is not a picture this program takes (a JPEG or PNG of at least 280 × 160 pixels)";

// The candidates of a step that searches a service for files (a Commons
// or an Openverse search, an item's pictures), with its filters letting
// flag pictures through when `flagPictures`; none for a step of another
// kind. Errors: the service's, when it could not be heard.
Result<std::vector<Candidate>> searchCandidates(const Services& services, const SearchStep& step,
                                                bool flagPictures);

// The picture at `url`, fitted: downloaded through `client`, refused when
// smaller than smallestCandidateBytes or when it does not decode (see
// decodeAndFit). A failed download gives the client's Error.
Result<Picture> takePhoto(WebClient& client, const std::string& url);

// Walks `plan` (its steps for other pictures alone passed over) through
// `services`, pausing with `sleep`, until a candidate passes takePhoto;
// with up to `others` other candidates of the winning step, which cost no
// request, and the steps for more that it left (with those for other
// pictures alone). Every candidate URL is downloaded at most once per
// search. When no photo was found and a request failed for the network
// (see isNetworkFailure), or the plan met such a failure (Trouble), the
// first such failure is the result instead of nothing: the services could
// not say that there is no photo.
// The pause after a step is left out when its service's host rests (see
// WebClient::rests). Prints nothing.
Result<PhotoSearch> findPhoto(const Services& services, const SleepFunction& sleep, const SearchPlan& plan,
                              std::size_t others = 0);

}  // namespace vg
