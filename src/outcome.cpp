// Counting outcomes.
#include "outcome.h"

#include "fetch.h"
#include "paths.h"
#include "text.h"

namespace vg {

void Tally::add(Outcome outcome) {
  switch (outcome) {
    case Outcome::Written: ++Written; break;
    case Outcome::LabelCard: ++LabelCards; break;
    case Outcome::AlreadyThere: ++AlreadyThere; break;
    case Outcome::Failed: ++Failed; break;
    // Counted twice on purpose: total() adds Failed but not LeftForNetwork, so one written photo
    // and one question left for the network give a total of 2, with Failed and LeftForNetwork at 1
    // each.
    case Outcome::LeftForNetwork:
      ++Failed;
      ++LeftForNetwork;
      break;
  }
}

Tally tallyOf(const std::vector<Entry>& entries) {
  Tally tally;
  for (const Entry& entry : entries) tally.add(entry.Result);
  return tally;
}

std::string failureText(const Entry& entry) {
  if (!entry.Failure) return {};
  return entry.Result == Outcome::LeftForNetwork ? networkReason(*entry.Failure) : entry.Failure->text();
}

bool isFailure(const Entry& entry) {
  return entry.Result == Outcome::Failed || entry.Result == Outcome::LeftForNetwork;
}

// extensionOf keeps the dot and starts at the last one, so "cat.v2.JPG" gives ".JPG" and passes.
bool isQuestionPictureName(std::string_view fileName) { return lower(extensionOf(fileName)) == ".jpg"; }

bool takesPictures(const Entry& entry) { return !entry.Song && isQuestionPictureName(entry.FileName); }

bool hasQuestionPicture(const Entry& entry) {
  return !entry.Song && (entry.Result == Outcome::Written || entry.Result == Outcome::LabelCard ||
                         entry.Result == Outcome::AlreadyThere);
}

// The pointers lead into the entries' own lists, so a change made through one shows in `round`.
// They hold only while `round` lives and no Alternatives list is resized.
std::vector<LabelledCandidate*> alternativesOf(std::vector<Entry>& round) {
  std::vector<LabelledCandidate*> alternatives;
  for (Entry& entry : round) {
    for (LabelledCandidate& other : entry.Alternatives) alternatives.push_back(&other);
  }
  return alternatives;
}

}  // namespace vg
