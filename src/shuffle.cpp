// The run's random source.
#include "shuffle.h"

#include <chrono>

namespace vg {

std::mt19937_64& runRandom() {
  static std::mt19937_64 generator{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  return generator;
}

}  // namespace vg
