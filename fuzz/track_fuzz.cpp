// Arbitrary bytes as an audio file of each kind, read for its tags.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the extension, so the reader takes the rest as
  // that format.
  const std::string_view extension = vg::audioExts[data[0] % vg::audioExts.size()];
  static const std::string folder = "/tmp/vinegrid-fuzz-" + std::to_string(::getpid());
  static const bool made = (::mkdir(folder.c_str(), 0700), true);
  (void)made;
  const std::string path = folder + "/Artist - Title" + std::string(extension);
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
  }
  const vg::Track track = vg::readTrack(path);
  if (track.HasCover != (track.Cover.size() > vg::smallestCoverBytes)) __builtin_trap();
  return 0;
}
