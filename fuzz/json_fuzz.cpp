// Arbitrary bytes as a service's JSON answer, read by every source.
#include <cstddef>
#include <cstdint>

#include "sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return 0;
  for (const bool flags : {false, true}) {
    vg::flagMode = flags;
    vg::officialArtOf(value);
    vg::leadImageOf(value);
    vg::searchTitleOf(value);
    vg::commonsURLsOf(value);
    vg::openverseURLsOf(value);
    vg::personPage(value);
  }
  return 0;
}
