// Arbitrary bytes as a service's JSON answer, read by every source.
#include <cstddef>
#include <cstdint>

#include "sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return 0;
  for (const bool flags : {false, true}) {
    vg::officialArtOf(value);
    vg::leadImageOf(value, flags);
    vg::searchTitleOf(value);
    vg::commonsURLsOf(value, flags);
    vg::openverseURLsOf(value, flags);
    vg::personPage(value);
  }
  return 0;
}
