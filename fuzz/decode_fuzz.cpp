// Arbitrary bytes as a downloaded picture, with a small pixel budget so
// that claimed sizes cost nothing and every run goes through the decoders.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t budget = 400'000;  // 800 × 500
  const auto picture = vg::decodeAndFit(std::string_view(reinterpret_cast<const char*>(data), size), budget);
  if (picture && (picture->Width > vg::largestPhotoSide || picture->Height > vg::largestPhotoSide ||
                  picture->Pixels.size() != static_cast<std::size_t>(picture->Width) * picture->Height * 4)) {
    __builtin_trap();
  }
  return 0;
}
