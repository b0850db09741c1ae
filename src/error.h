// The one shape of a failure: what was being done, on which file or
// address, and why. System error numbers become an Error inside the
// platform files, library error codes in `errorFrom`; everything else only
// passes Errors on, and the console shows `text()` or the reason alone.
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

  // "operation path [target]: reason", leaving out what is empty.
  std::string text() const;
};

// A value or the Error that kept it from being made.
template <class T = void>
using Result = std::expected<T, Error>;

// An Error for a failed standard-library call, with the library's reason.
Error errorFrom(std::string operation, std::string path, std::error_code code);

}  // namespace vg
