// The one shape of a failure: what was being done, on which file or
// address, and why. Errors are made one way, by the named constructors
// below (system and library codes with `fromSystem`, a refused HTTP answer
// with `httpErr` in fetch.h, anything else with `failed`); everything else
// only passes Errors on, and the console shows `text()` or the reason alone.
#pragma once

#include <expected>
#include <string>
#include <system_error>

namespace vg {

// What a failed web request tells of the network rather than of what was
// asked: no HTTP answer at all (name lookup, connection, proxy, TLS, time
// limit before an answer), a certificate the machine does not trust, an
// answer that broke off, or a 200 answer that is not what the service
// sends (a sign-in or filter page).
enum class NetworkTrouble { None, NoAnswer, Untrusted, BrokenOff, NotTheService };

struct Error {
  std::string Operation;  // "open", "rename", "get" … ; may be empty
  std::string Path;       // the file or address it was done on; may be empty
  std::string Target;     // the second file of a rename; usually empty
  std::string Reason;     // the system's or library's reason, in words
  int Status = 0;         // the HTTP status of a refused answer, else 0
  NetworkTrouble Network = NetworkTrouble::None;

  // A failed system or standard-library call, with `code`'s reason in the
  // system's words (an errno in std::generic_category, a Windows error in
  // std::system_category).
  static Error fromSystem(std::string operation, std::string path, std::error_code code);
  // Any other failure of `operation` on `path`, with its reason in words.
  static Error failed(std::string operation, std::string path, std::string reason);

  // "operation path [target]: reason", leaving out what is empty.
  std::string text() const;
};

// A value or the Error that kept it from being made.
template <class T = void>
using Result = std::expected<T, Error>;

}  // namespace vg
