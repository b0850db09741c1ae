// What became of one question or song, and the run's tally of them: the
// one record that question processing, the song folders, the review page
// and the run's totals share.
#pragma once

#include <cstdint>

namespace vg {

enum class Outcome {
  Written,       // a photo was written, or a song copied
  LabelCard,     // no photo found: a label card was written
  AlreadyThere,  // the picture or copy was there already: nothing done
  Failed,        // the picture or the copy could not be written
  // The services could not be heard (see isNetworkFailure) and found no
  // photo: nothing is written and the source stays as it is, for the next
  // run. Counted as failed.
  LeftForNetwork,
};

// The four totals the console prints ("photos" are the written ones,
// songs included), and how many of the failed were left for the network.
struct Tally {
  std::int64_t Written = 0;
  std::int64_t AlreadyThere = 0;
  std::int64_t LabelCards = 0;
  std::int64_t Failed = 0;
  std::int64_t LeftForNetwork = 0;

  void add(Outcome outcome);
  Tally& operator+=(const Tally& other);
  // Every question or song counted.
  std::int64_t total() const { return Written + AlreadyThere + LabelCards + Failed; }
};

}  // namespace vg
