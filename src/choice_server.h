// The door of the choosing page: a plain HTTP server on 127.0.0.1 alone,
// on a port the system chooses (GNU libmicrohttpd), that lets in only the
// page it served to this run's host. Every request must name the server
// exactly as 127.0.0.1:PORT or localhost:PORT, carry the run's secret (in
// the query of the page's first load, then in a header the page sends),
// come from the page's own origin when the browser says where it comes
// from, and ask nothing of CORS, WebSockets or OPTIONS. What it serves is
// the handler's: the server only keeps the door and reads bodies up to
// their limit.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"

namespace vg {

// The header the page sends the secret in.
inline constexpr std::string_view secretHeader = "X-Vinegrid-Secret";
// Bodies larger than this are refused unread (a picture dropped on the page).
inline constexpr std::size_t largestRequestBody = 25u * 1024 * 1024;

// What the door looks at of a request; a header the request did not carry
// is absent.
struct DoorRequest {
  std::string Method;
  std::string Path;
  std::optional<std::string> Host;
  std::optional<std::string> Origin;
  std::optional<std::string> FetchSite;  // Sec-Fetch-Site
  std::optional<std::string> Upgrade;
  std::optional<std::string> SecretHeader;
  std::optional<std::string> SecretQuery;  // "t", taken only on the page's first load (GET /)
};

// Why the door refuses a request, in words, and the status that answers
// it: 405 for a method it does not take, 403 for anything else; status 0
// and no words when it lets the request in.
struct DoorRefusal {
  int Status = 0;
  std::string Reason = {};
};

// The door's answer to `request` to the server on `port` whose secret is
// `secret`.
DoorRefusal doorRefusal(const DoorRequest& request, int port, std::string_view secret);

// True when the two texts are the same, in a time that does not depend on
// where they first differ.
bool sameSecret(std::string_view a, std::string_view b);

// A request let in, as the handler sees it.
struct PageRequest {
  std::string Method;
  std::string Path;
  std::map<std::string, std::string> Query;
  std::string Body = {};
};

struct PageAnswer {
  int Status = 200;
  std::string Type = "text/plain; charset=utf-8";
  std::string Body = {};
  // The content security policy; without one, the answer may load nothing.
  std::string Policy = "default-src 'none'; frame-ancestors 'none'";
  // A file to send in place of Body, read from the file in pieces as it is
  // sent (a song of any length); not found when it cannot be opened.
  std::string File = {};
};

class ChoiceServer {
 public:
  // Answers a request let in; called on the server's threads, one per
  // connection, and may take its time.
  using Handler = std::function<PageAnswer(const PageRequest&)>;

  // Starts serving on 127.0.0.1 with a new secret of 256 bits; the error
  // says why it could not.
  static Result<std::unique_ptr<ChoiceServer>> start(Handler handler);
  ~ChoiceServer();  // stops serving, waiting for requests under way
  ChoiceServer(const ChoiceServer&) = delete;
  ChoiceServer& operator=(const ChoiceServer&) = delete;

  int port() const { return port_.load(); }
  const std::string& secret() const { return secret_; }
  // The page's address with the secret: http://127.0.0.1:PORT/?t=SECRET
  std::string address() const;
  const Handler& handler() const { return handler_; }

  struct Daemon;

 private:
  ChoiceServer() = default;
  // Learnt once the server listens, while its threads may read it already.
  std::atomic<int> port_ = 0;
  std::string secret_;
  Handler handler_;
  std::unique_ptr<Daemon> daemon_;
};

}  // namespace vg
