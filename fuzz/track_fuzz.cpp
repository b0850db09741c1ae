// Arbitrary bytes as an audio file of each kind, read for its tags from
// memory as a file would be read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the extension, so the reader takes the rest as
  // that format.
  const std::string name = "Artist - Title" + std::string(vg::audioExts[data[0] % vg::audioExts.size()]);
  const vg::Track track =
      vg::readTrackData(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), name);
  if (track.Name != name) __builtin_trap();
  return 0;
}
