// The web client: one libcurl handle for every request of its owner (the
// run has one, each preview worker its own), so connections are kept,
// fetching JSON answers of the image services and the bytes of candidate
// pictures. Both operations accept status 200 only, cap what they read,
// and print nothing. A host that cannot be reached, or that keeps refusing
// with 429, rests for a while: the client does not ask it again until the
// rest is over. Each failure says whether it tells anything of what was
// asked or only of the network.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "error.h"

namespace vg {

// Who asks: the program, and where its makers are found (the project's
// address, set beside its version), as Wikimedia's User-Agent policy asks
// of every client and enforces with 403.
extern const std::string_view userAgent;
inline constexpr std::size_t largestJSONBody = 4 * 1024 * 1024;
inline constexpr std::size_t largestPictureBody = 12 * 1024 * 1024;
// How often getJSON asks again after a service answered 429 (too many
// requests), waiting before each repeat: as long as the answer's
// Retry-After says, else waitAfter429, and never more than
// longestWaitFor429 in all for one request.
inline constexpr int repeatsAfter429 = 3;
inline constexpr std::chrono::seconds waitAfter429{3};
inline constexpr std::chrono::seconds longestWaitFor429{10};

// True when `error` says nothing of what was asked, only that the service
// could not be heard: any NetworkTrouble (no connection, an untrusted
// certificate, an exchange that broke off, a page that is not the
// service's, a refusing proxy, a busy wiki), a server error (5xx) or a 429
// that outlasted its repeats.
bool isNetworkFailure(const Error& error);

// True when the failure is what a network that wants a sign-in first
// (venue Wi-Fi), a filter or a proxy causes: an untrusted certificate, a
// page in place of the service's answer, or a proxy's refusal other than
// a 5xx.
bool wantsSignIn(const Error& error);

// A network failure in a few plain words, naming the host: "the name
// en.wikipedia.org was not found", "commons.wikimedia.org had a server
// error (http 503)" and the like.
std::string networkReason(const Error& error);

// libcurl's TLS option bits that every request sets, for origins and
// proxies alike: CURLSSLOPT_REVOKE_BEST_EFFORT. Where the TLS library checks
// revocation (Schannel), a revocation server out of reach, as behind many
// school and company proxies that inspect TLS, does not fail the
// connection; a certificate known to be revoked still does.
long tlsOptionBits();

// Blocks for the given time. A run makes one and hands it to all that
// pauses (the photo search, the pause after a question, the wait before
// repeating a 429), so that tests and the offline program can make every
// pause instant or count it.
using SleepFunction = std::function<void(std::chrono::milliseconds)>;

// The real pause: the thread sleeps.
void sleepFor(std::chrono::milliseconds duration);

struct WebClientSettings {
  // The limit of one exchange, redirects and body included.
  std::chrono::milliseconds Timeout{std::chrono::seconds(25)};
  // The limit of reaching a host: name lookup, TCP, proxy and TLS
  // handshakes. Long enough for a lost DNS packet's retry (5 s) and a slow
  // handshake on a poor link; short enough that a host whose packets are
  // dropped costs seconds, not the whole exchange limit.
  std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(8)};
  // How long a host rests after no connection could be made to it, or
  // after its 429 outlasted the repeats. A minute: a dead network then
  // costs each silent host one connect limit a minute, and Wi-Fi that
  // comes back (a host who signs in mid-run) is used within a minute; the
  // services' rate limits are counted per minute, so a 429 that lasted
  // through its repeats seldom ends sooner.
  std::chrono::milliseconds CoolDown{std::chrono::minutes(1)};
  // Certificate authorities to trust instead of the system's (tests).
  std::string CertificateAuthorities;
};

class WebClient {
 public:
  // `sleep` makes the wait before a 429 is repeated.
  explicit WebClient(WebClientSettings settings = {}, SleepFunction sleep = sleepFor);
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // The JSON object at `url`: nothing (and no error) when the body is null;
  // its body read up to `limit` bytes.
  // Errors: the transport's; Error::refused for a status other than 200 (429 is
  // waited for and repeated first, see repeatsAfter429), marked
  // NotTheService when the refusal's body is a web page (a text type, or
  // markup first; a 404 or a 5xx stays what it is; 407 and 511 come from
  // the network whatever their body); for a 200 body (read up to `limit`)
  // that is not exactly one JSON object or null, NotTheService when it is
  // a web page, else a plain failure (a broken answer tells of nothing
  // found). A resting host gives its failure again at once, without a
  // request.
  Result<std::optional<nlohmann::json>> getJSON(const std::string& url, std::size_t limit = largestJSONBody);

  // The bytes at `url` cut at its first "?", read up to 12 MiB (more is cut
  // silently). Errors: the transport's, or Error::refused for a status other than
  // 200, 429 included, without a repeat; a 200 web page in place of a
  // picture, or a 401, 403, 407, 451 or 511, is marked NotTheService. A
  // 429 fails this picture alone; its host rests for as long as a
  // Retry-After asks, or for the cool-down once it has refused more than
  // repeatsAfter429 requests in a row.
  Result<std::string> download(const std::string& url);

  // True while the host of `url` rests: a request to it gives its last
  // failure at once, without going out.
  bool rests(std::string_view url) const;

  // How it was set up, for another client to be set up the same way.
  const WebClientSettings& settings() const { return settings_; }

 private:
  // What an exchange's answer said beside its body.
  struct Answer {
    std::chrono::milliseconds RetryAfter{0};  // what a 429 asked for, or zero
    std::string ContentType;
  };
  // One exchange, filling in `answer` when one came.
  Result<std::string> get(const std::string& url, bool json, std::size_t limit, Answer& answer);
  // What an answer with `status` and body `bytes` means: the bytes, or the
  // refusal; keeps the count of 429s in a row.
  Result<std::string> answered(const std::string& url, bool json, int status, std::string bytes,
                               Answer& answer);
  // What an exchange that ended without an answer (libcurl's `code`) means,
  // resting the host when it could not be reached or keeps silent.
  Error failed(const std::string& url, int code, bool answerBegun, int requestsSent);
  struct Rest;
  // The rest the host of `url` is in, or nothing.
  const Rest* activeRest(std::string_view url) const;
  // The host of `url` is not asked for `duration`, each request given
  // `failure` instead.
  void rest(std::string_view url, const Error& failure, std::chrono::milliseconds duration);
  // The proxy for requests to `origin` when no proxy variable is set: the
  // system's, asked once per origin; nothing leaves libcurl to decide.
  const std::optional<std::string>& systemProxy(const std::string& origin);

  struct Rest {
    Error Failure;
    std::chrono::steady_clock::time_point Until;
  };

  WebClientSettings settings_;
  SleepFunction sleep_;
  struct Handle;
  std::unique_ptr<Handle> handle_;
  // Resting origins with the failure that put each to rest.
  std::map<std::string, Rest> resting_;
  // Origins whose last exchanges ran out of time without an answer after
  // the request went out, and how many in a row: two rest the host.
  std::map<std::string, int> stalls_;
  // Origins whose last answers were 429, and how many in a row.
  std::map<std::string, int> refusals_;
  std::map<std::string, std::optional<std::string>> proxies_;
};

}  // namespace vg
