// A song question's clip as the round holds it: made from its song into
// the question's file (through its temporary file), its line on the
// console, and where it was taken kept in the question's entry, for the
// review page and for the host's "N at M:SS" and "N later".
#pragma once

#include <ostream>
#include <string>

#include "clip.h"
#include "outcome.h"

namespace vg {

// Makes the clip `request` asks for of `entry`'s song (entry.Clip->Song)
// into `destination` and prints its line ("clip 1:12–1:32 of 4:05,
// levelled −4.2 dB  →  NAME"), or, when it cannot be made, why (the file
// that was there stays as it was). Gives true when it was written, with
// the window in entry.Clip.
bool writeSongClip(std::ostream& out, Entry& entry, const std::string& destination, const ClipRequest& request);

}  // namespace vg
