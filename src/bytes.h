// Whole numbers as file formats store them in bytes: JPEG and EXIF
// headers, ASF objects, MP4 boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vg {

// The `size`-byte number (at most 8) at `at` of `bytes`, most significant
// byte first when `bigEndian`, else last. The caller sees that the bytes
// are there.
inline std::uint64_t readNumber(std::string_view bytes, std::size_t at, int size, bool bigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) {
    const auto byte =
        static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(bigEndian ? i : size - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

}  // namespace vg
