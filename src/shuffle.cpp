// Seeding random sources.
#include "shuffle.h"

#include <chrono>
#include <cstdint>

namespace vg {

std::mt19937_64 newRandomSource() {
  // The clock's count is mixed in, so seeds differ even where random_device repeats its values.
  return std::mt19937_64{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
}

}  // namespace vg
