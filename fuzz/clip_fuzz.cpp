// Arbitrary bytes as a song to clip: decoded, measured, cut, levelled and
// encoded as a song file would be, from memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto clip = vg::makeClipOfBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                        {.Seconds = vg::shortestClipSeconds});
  // A clip is never longer than asked, nor empty.
  if (clip && (clip->Window.Length > vg::shortestClipSeconds + 0.01 || clip->MP3.empty())) __builtin_trap();
  return 0;
}
