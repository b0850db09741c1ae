// Arbitrary bytes as a downloaded picture, with a small pixel budget so
// that claimed sizes cost nothing and every run goes through the decoders;
// and as a picture whose comment is read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t budget = 400'000;  // 800 × 500
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto picture = vg::decodeAndFit(bytes, budget);
  if (picture && (picture->Width > vg::largestPhotoSide || picture->Height > vg::largestPhotoSide ||
                  picture->Pixels.size() != static_cast<std::size_t>(picture->Width) * picture->Height * 4)) {
    __builtin_trap();
  }
  // The comment read back from a picture already there is part of the data.
  if (const std::string comment = vg::jpegComment(bytes);
      comment.size() > size || (!comment.empty() && bytes.find(comment) == std::string_view::npos)) {
    __builtin_trap();
  }
  return 0;
}
