// Label cards: the 1280×720 picture a question gets when no photo was
// found, the answer in enlarged 7×13 bitmap capitals across a gold band on a
// dark navy ground.
#pragma once

#include <string_view>

#include "picture.h"

namespace vg {

inline constexpr int cardWidth = 1280;
inline constexpr int cardHeight = 720;

// The label card for `answer` (trimmed and upper-cased; "IMAGE" when
// empty). The same answer always gives the same picture.
Picture placeholder(std::string_view answer);

// Where the enlarged text lands on the card, for a text of `characters`
// characters: the strip is 7 · characters + 4 pixels wide and 17 high,
// enlarged `scale` times and placed at (x, y), which may be negative.
struct CardLayout {
  int stripWidth = 0;
  int scale = 0;
  int x = 0;
  int y = 0;
};
CardLayout cardLayout(std::size_t characters);

}  // namespace vg
