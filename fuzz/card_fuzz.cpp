// Arbitrary bytes as an answer on a label card: whatever the text (marks
// without letters, endless joiners, broken UTF-8, stacks taller than the
// band), drawing ends, and every pixel of ink stays inside the band, at
// least 5 pixels from its edges and the card's sides.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "card.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // File names end long before this.
  if (size > 1024) return 0;
  const vg::Picture card = vg::placeholder(std::string_view(reinterpret_cast<const char*>(data), size));
  if (card.Width != vg::cardWidth || card.Height != vg::cardHeight) __builtin_trap();
  constexpr std::uint8_t gold[] = {212, 175, 55, 255};
  for (int y = 270; y < 450; ++y) {
    const std::uint8_t* row = card.row(y);
    for (int x = 0; x < card.Width; ++x) {
      const bool inside = y >= 275 && y < 445 && x >= 5 && x < 1275;
      const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * 4;
      if (!inside &&
          (pixel[0] != gold[0] || pixel[1] != gold[1] || pixel[2] != gold[2] || pixel[3] != gold[3])) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
