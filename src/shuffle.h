// Putting lists into a random order that differs from run to run.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace vg {

// The run's random source, seeded anew in every process.
std::mt19937_64& runRandom();

// A Fisher-Yates shuffle of whole elements.
template <typename T>
void shuffleInPlace(std::vector<T>& list) {
  for (std::size_t index = list.size(); index > 1; --index) {
    std::uniform_int_distribution<std::size_t> pick(0, index - 1);
    std::swap(list[index - 1], list[pick(runRandom())]);
  }
}

}  // namespace vg
