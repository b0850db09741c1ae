// Error texts.
#include "error.h"

namespace vg {

// Each named constructor ends in `failed`, which fills the three basic texts; the others then add
// a target, or a status and network trouble, and `text` joins what is filled.
std::string Error::text() const {
  std::string line = Operation;
  for (const std::string* part : {&Path, &Target}) {
    if (part->empty()) continue;
    // No space leads the line when the operation is empty.
    if (!line.empty()) line.push_back(' ');
    line.append(*part);
  }
  if (line.empty()) return Reason;
  if (!Reason.empty()) line.append(": ").append(Reason);
  return line;
}

Error Error::fromSystem(std::string operation, std::string path, std::error_code code, std::string target) {
  // Status stays 0 and Network None, so isNetworkFailure is false for these.
  Error error = failed(std::move(operation), std::move(path), code.message());
  error.Target = std::move(target);
  return error;
}

Error Error::failed(std::string operation, std::string path, std::string reason) {
  Error error;
  error.Operation = std::move(operation);
  error.Path = std::move(path);
  error.Reason = std::move(reason);
  return error;
}

Error Error::refused(std::string operation, std::string url, int status, NetworkTrouble network) {
  // A 503 gives "http 503" and Status 503, which isNetworkFailure counts even when `network` is
  // None.
  return Error::network(std::move(operation), std::move(url), "http " + std::to_string(status), network,
                        status);
}

Error Error::network(std::string operation, std::string url, std::string reason, NetworkTrouble trouble,
                     int status) {
  Error error = failed(std::move(operation), std::move(url), std::move(reason));
  error.Status = status;
  error.Network = trouble;
  return error;
}

}  // namespace vg
