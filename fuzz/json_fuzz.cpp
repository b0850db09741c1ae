// Arbitrary bytes as a service's JSON answer, read by every source, as a
// file's metadata and as Wikidata's search and items.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "sources.h"
#include "wikidata.h"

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
  vg::commonsFilesOf(vg::ServiceAddresses{}, value, {"File:A.jpg", "File:B.png"}, true);
  // The answer as the search and as the look at its matches at once.
  std::vector<vg::ItemMatch> matches = vg::itemMatchesOf(value);
  if (value.contains("entities") && value["entities"].is_object()) {
    for (const auto& entity : value["entities"].items()) matches.push_back({entity.key(), {"a"}});
  }
  for (const vg::Topic topic : {vg::Topic::Generic, vg::Topic::Flag, vg::Topic::CapitalCity}) {
    vg::chooseItem(matches, value, "a", "nl", topic);
  }
  return 0;
}
