// Other pictures for the review page.
#include "alternatives.h"

#include <algorithm>
#include <ostream>

#include "previews.h"

namespace vg {

// The limit and the duplicate check both run against the whole of `others`, so pictures the caller
// already put there use up room and are not added again.
std::optional<Error> addOtherPictures(const Services& services, const std::vector<SearchStep>& steps,
                                      bool flagPictures, std::string_view own,
                                      std::vector<LabelledCandidate>& others) {
  // The list may arrive filled, so success is judged by growth from this size, not by its being
  // non-empty.
  const std::size_t before = others.size();
  std::optional<Error> failure;
  for (const SearchStep& step : steps) {
    if (others.size() >= mostAlternatives) break;
    Result<std::vector<Candidate>> candidates = searchCandidates(services, step, flagPictures);
    if (!candidates) {
      // Later failures are dropped, and the remaining steps are still asked.
      if (!failure) failure = std::move(candidates.error());
      continue;
    }
    for (Candidate& candidate : *candidates) {
      // One answer may hold more candidates than there is room left, so the limit is checked
      // before each.
      if (others.size() >= mostAlternatives) break;
      const bool seen = candidate.URL == own || std::any_of(others.begin(), others.end(),
                                                            [&candidate](const LabelledCandidate& other) {
                                                              return other.Picked.URL == candidate.URL;
                                                            });
      if (!seen) others.push_back({step.Label, std::move(candidate)});
    }
  }
  // One added picture outweighs any failure; an empty result can also mean that the steps answered
  // but brought nothing new.
  if (others.size() > before) return std::nullopt;
  return failure;
}

std::vector<SearchStep> otherPictureSearches(const std::string& words, Topic topic) {
  const SearchPlan plan = photoSearchPlan(words, topic);
  std::vector<SearchStep> steps;
  // `OthersFrom` holds indices into `Steps`, and its order becomes the order of asking.
  for (const std::size_t index : plan.OthersFrom) steps.push_back(plan.Steps[index]);
  return steps;
}

void gatherAlternatives(Console& console, const Services& services, const std::string& outputFolder,
                        std::vector<Entry>& round,
                        std::map<std::string, std::vector<SearchStep>>& otherSearches) {
  std::size_t questions = 0, pictures = 0;
  for (Entry& entry : round) {
    if (const auto searches = otherSearches.find(entry.FileName); searches != otherSearches.end()) {
      // The returned error is ignored: a question whose searches fail keeps the alternatives it
      // had.
      addOtherPictures(services, searches->second, entry.Context == Topic::Flag, entry.Picture.URL,
                       entry.Alternatives);
      // Erased even after a failure, so a later call with the same map does not repeat the
      // requests.
      otherSearches.erase(searches);
    }
    // Entries with 3, 0 and 2 alternatives give 2 questions and 5 pictures.
    questions += !entry.Alternatives.empty();
    pictures += entry.Alternatives.size();
  }
  if (pictures == 0) return;
  const std::size_t previews = makePreviews(services, outputFolder, alternativesOf(round));
  console.out << "Other pictures: " << pictures << " for " << questions << " question(s), " << previews
              << " with a preview\n";
}

}  // namespace vg
