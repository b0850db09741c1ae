// The photo search.
#include "photo.h"

namespace vg {

std::optional<FoundPhoto> findPhoto(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace vg
