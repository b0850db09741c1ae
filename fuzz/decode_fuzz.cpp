// Arbitrary bytes as a downloaded picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture = vg::decodeAndFit(std::string_view(reinterpret_cast<const char*>(data), size));
  if (picture && (picture->Width > vg::largestPhotoSide || picture->Height > vg::largestPhotoSide ||
                  picture->Pixels.size() != static_cast<std::size_t>(picture->Width) * picture->Height * 4)) {
    __builtin_trap();
  }
  return 0;
}
