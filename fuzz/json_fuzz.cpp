// Arbitrary bytes as a service's JSON answer, read by every source and as
// a file's metadata.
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
    vg::commonsURLsOf(vg::ServiceAddresses{}, value, flags);
    vg::openverseURLsOf(value, flags);
    vg::personPage(value);
  }
  if (const auto credit = vg::fileCreditOf(value)) vg::creditXMP(*credit);
  return 0;
}
