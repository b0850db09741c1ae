// Putting lists into a random order that differs from run to run.
#pragma once

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace vg {

// A random source seeded anew on every call.
std::mt19937_64 newRandomSource();

// A Fisher-Yates shuffle of whole elements.
template <typename T>
void shuffleInPlace(std::vector<T>& list, std::mt19937_64& random) {
  for (std::size_t index = list.size(); index > 1; --index) {
    std::uniform_int_distribution<std::size_t> pick(0, index - 1);
    std::swap(list[index - 1], list[pick(random)]);
  }
}

}  // namespace vg
