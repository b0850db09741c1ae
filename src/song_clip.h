// A song question's clip as the round holds it: made from its song into
// the question's file (through its temporary file), its line on the
// console, and where it was taken kept in the question's entry, for the
// review page and for the host's "N at M:SS" and "N later".
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "clip.h"
#include "outcome.h"

namespace vg {

// Writes `clip`, made of `entry`'s song (entry.Clip->Song), into
// `destination` and prints its line ("clip 1:12–1:32 of 4:05, levelled
// −4.2 dB  →  NAME"), or, when it could not be made or written, why (the
// file that was there stays as it was). Gives true when it was written,
// with the window in entry.Clip.
bool writeSongClip(std::ostream& out, Entry& entry, const std::string& destination, Result<Clip> clip);

// The clips of a round's songs, made ahead on the machine's cores while
// the round writes them one by one in order: asking for one starts it and
// the next few that will be asked for, so that at most as many clips are
// held as there are cores, and none is made for a song whose clip is not
// asked for (its clip there already).
class ClipsAhead {
 public:
  // How a clip is made: makeClip, but for tests.
  using Maker = std::function<Result<Clip>(const std::string& song, const ClipRequest& request)>;

  // `asked` says, for each of `songs`, whether its clip will be taken.
  ClipsAhead(std::vector<std::string> songs, std::vector<bool> asked, double seconds, Maker maker = makeClip);
  ~ClipsAhead();
  ClipsAhead(const ClipsAhead&) = delete;
  ClipsAhead& operator=(const ClipsAhead&) = delete;

  // The clip of song `index`, waited for.
  Result<Clip> take(std::size_t index);

 private:
  std::vector<std::string> songs_;
  std::vector<bool> asked_;
  double seconds_;
  Maker maker_;
  std::size_t ahead_;
  std::vector<std::future<Result<Clip>>> clips_;
};

}  // namespace vg
