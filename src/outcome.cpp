// Counting outcomes.
#include "outcome.h"

namespace vg {

void Tally::add(Outcome outcome) {
  switch (outcome) {
    case Outcome::Written: ++Written; break;
    case Outcome::LabelCard: ++LabelCards; break;
    case Outcome::AlreadyThere: ++AlreadyThere; break;
    case Outcome::Failed: ++Failed; break;
    case Outcome::LeftForNetwork:
      ++Failed;
      ++LeftForNetwork;
      break;
  }
}

Tally& Tally::operator+=(const Tally& other) {
  Written += other.Written;
  AlreadyThere += other.AlreadyThere;
  LabelCards += other.LabelCards;
  Failed += other.Failed;
  LeftForNetwork += other.LeftForNetwork;
  return *this;
}

}  // namespace vg
