// The other pictures a question may take on the review page: the
// candidates its own search saw, topped up after the run from the searches
// its walk did not reach (after, so that none of their requests holds up
// the run or spends a service's rate limit before the questions are
// done), and those of a search again with the host's words.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "error.h"
#include "outcome.h"
#include "photo.h"

namespace vg {

// Adds to `others` the candidates of `steps` (Commons and Openverse
// searches; other steps are passed over), asking one step after the other
// while `others` holds fewer than mostAlternatives; each address once,
// never `own`. Gives the first failure of a step when nothing was added.
std::optional<Error> addOtherPictures(const Services& services, const std::vector<SearchStep>& steps,
                                      bool flagPictures, std::string_view own,
                                      std::vector<LabelledCandidate>& others);

// The searches for other pictures of `words` under `topic`'s rules: the
// Commons and the Openverse search of their first phrase.
std::vector<SearchStep> otherPictureSearches(const std::string& words, Topic topic);

// After a run with the word review: tops up every question's other
// pictures from the searches its photo's search left (`otherSearches`, by
// its picture's file name; those asked are removed), makes their previews
// (see makePreviews) and says how many there are.
void gatherAlternatives(Console& console, const Services& services, const std::string& outputFolder,
                        std::vector<Entry>& round,
                        std::map<std::string, std::vector<SearchStep>>& otherSearches);

}  // namespace vg
