// Arbitrary bytes as an audio file of each kind, read for its tags.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the extension, so the reader takes the rest as
  // that format.
  const std::string_view extension = vg::audioExts[data[0] % vg::audioExts.size()];
  // One scratch folder per fuzzing process, removed when it exits.
  static const struct Scratch {
    std::string path = "/tmp/vinegrid-fuzz-" + std::to_string(::getpid());
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } scratch;
  const std::string& folder = scratch.path;
  const std::string path = folder + "/Artist - Title" + std::string(extension);
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
  }
  const vg::Track track = vg::readTrack(path);
  if (track.HasCover != (track.Cover.size() > vg::smallestCoverBytes)) __builtin_trap();
  return 0;
}
