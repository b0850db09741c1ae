// Error texts.
#include "error.h"

namespace vg {

std::string Error::text() const {
  std::string line = Operation;
  for (const std::string* part : {&Path, &Target}) {
    if (part->empty()) continue;
    if (!line.empty()) line.push_back(' ');
    line.append(*part);
  }
  if (line.empty()) return Reason;
  if (!Reason.empty()) line.append(": ").append(Reason);
  return line;
}

Error errorFrom(std::string operation, std::string path, std::error_code code) {
  return {std::move(operation), std::move(path), {}, code.message()};
}

}  // namespace vg
