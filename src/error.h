// The one shape of a failure: what was being done, on which file or
// address, and why. Errors are made one way, by the named constructors
// below (system and library codes with `fromSystem`, an answer refused
// with `refused`, a request the network failed with `network`, anything
// else with `failed`); everything else
// only passes Errors on, and the console shows `text()` or the reason alone.
#pragma once

#include <expected>
#include <string>
#include <system_error>

namespace vg {

// What a failed web request tells of the network rather than of what was
// asked.
enum class NetworkTrouble {
  None,
  // No connection to the host could be made: its name was not found, the
  // connection was refused, or the connect or TLS handshake ran out of time.
  NoAnswer,
  // The host showed a certificate the machine does not trust.
  Untrusted,
  // A connection was made but the exchange failed on it: no answer in
  // time, the connection closed without one, or a body cut short.
  BrokenOff,
  // An answer that is not what the service sends: a sign-in, filter or
  // error page in place of its JSON or its picture.
  NotTheService,
  // The proxy refused to pass the request on (its status in Status).
  ProxyRefused,
  // The service answered that it cannot serve now (a wiki's "ratelimited",
  // "maxlag" and the like, its code in Reason).
  Busy,
};

struct Error {
  std::string Operation;  // "open", "rename", "get" … ; may be empty
  std::string Path;       // the file or address it was done on; may be empty
  std::string Target;     // the second file of a rename; usually empty
  std::string Reason;     // the system's or library's reason, in words
  int Status = 0;         // the HTTP status of a refused answer, else 0
  NetworkTrouble Network = NetworkTrouble::None;

  // A failed system or standard-library call, with `code`'s reason in the
  // system's words (an errno in std::generic_category, a Windows error in
  // std::system_category); `target` is a rename's second file.
  static Error fromSystem(std::string operation, std::string path, std::error_code code,
                          std::string target = {});
  // Any other failure of `operation` on `path`, with its reason in words.
  static Error failed(std::string operation, std::string path, std::string reason);
  // An answer to `url` with the HTTP status `status` (not 200), its
  // reason "http STATUS", and what it tells of the network.
  static Error refused(std::string operation, std::string url, int status, NetworkTrouble network);
  // A request for `url` that the network failed or that met something
  // other than the service (see NetworkTrouble): its reason in words, and
  // the status of an answer that told it (a proxy's), 0 without one.
  static Error network(std::string operation, std::string url, std::string reason, NetworkTrouble trouble,
                       int status = 0);

  // "operation path [target]: reason", leaving out what is empty.
  std::string text() const;
};

// A value or the Error that kept it from being made.
template <class T = void>
using Result = std::expected<T, Error>;

}  // namespace vg
