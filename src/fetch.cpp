// The web client over libcurl.
#include "fetch.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

#include "platform.h"
#include "proxy.h"
#include "text.h"
#include "url.h"

namespace vg {

const std::string_view userAgent = "VinegridImages/1.0 (standalone Rallymind helper) " VINEGRID_ADDRESS;

long tlsOptionBits() { return CURLSSLOPT_REVOKE_BEST_EFFORT; }

bool isNetworkFailure(const Error& error) {
  return error.Network != NetworkTrouble::None || error.Status >= 500 || error.Status == 429;
}

bool wantsSignIn(const Error& error) {
  // A proxy's 5xx says it could not reach the host, not that it wants more
  // of the user.
  return error.Network == NetworkTrouble::Untrusted || error.Network == NetworkTrouble::NotTheService ||
         (error.Network == NetworkTrouble::ProxyRefused && error.Status < 500);
}

namespace {

// What a status says beside its number, where a host can act on it.
std::string statusMeaning(int status) {
  switch (status) {
    case 407: return ": it wants a sign-in";
    case 511: return ": the network wants a sign-in";
    default: return "";
  }
}

}  // namespace

std::string networkReason(const Error& error) {
  std::string host = hostOf(error.Path);
  if (host.empty()) host = "the service";
  const std::string status = " (http " + std::to_string(error.Status) + statusMeaning(error.Status) + ")";
  switch (error.Network) {
    case NetworkTrouble::NotTheService:
      return host + " sent a page that is not the service's answer" + (error.Status == 0 ? "" : status);
    case NetworkTrouble::ProxyRefused: return "the proxy refused to pass the request on to " + host + status;
    case NetworkTrouble::Busy:
      return error.Reason == "ratelimited" ? host + " asked to slow down (ratelimited)"
                                           : host + " could not serve the request now (" + error.Reason + ")";
    case NetworkTrouble::None:
      if (error.Status == 429) return host + " asked to slow down (" + error.Reason + ")";
      if (error.Status >= 500) return host + " had a server error (" + error.Reason + ")";
      return host + ": " + error.Reason;
    default: return error.Reason;  // written in plain words where the failure was seen
  }
}

// The easy handle with its error buffer. curl_global_init runs once, before
// the first handle, as libcurl requires.
struct WebClient::Handle {
  CURL* curl = nullptr;
  char errors[CURL_ERROR_SIZE] = {};
  Handle() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (initialised) curl = curl_easy_init();
  }
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

namespace {

// How much of an unwanted body (an answer other than 200, or what lies
// beyond the size limit) is read and thrown away so that its connection
// can serve the next request. A longer rest is not worth reading: the
// transfer is stopped and the connection given up.
constexpr std::size_t drainLimit = 64 * 1024;

// The body of one answer, as the write callback collects it.
struct Body {
  CURL* curl = nullptr;
  std::string bytes;  // of a refusal, its first drainLimit bytes
  std::size_t limit = 0;
  std::size_t drained = 0;  // bytes read and thrown away
  bool full = false;        // the limit was reached; the rest is not kept
  bool refused = false;     // the status was not 200
  int requestsSent = 0;     // requests that found their connection ready
};

// Throws `length` bytes away; false once more than drainLimit went so.
bool drain(Body& body, std::size_t length) {
  body.drained += length;
  return body.drained <= drainLimit;
}

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(body->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    // The start of a refusal is kept: whether it is the service's JSON or
    // a page tells who refused.
    body->refused = true;
    body->bytes.append(data, std::min(length, drainLimit - std::min(drainLimit, body->bytes.size())));
    return drain(*body, length) ? length : 0;
  }
  if (body->full) return drain(*body, length) ? length : 0;
  const std::size_t room = body->limit - body->bytes.size();
  if (length > room) {
    body->bytes.append(data, room);
    body->full = true;
    return drain(*body, length - room) ? length : 0;
  }
  body->bytes.append(data, length);
  return length;
}

// Called when a request's connection is ready (made, through any proxy and
// TLS, or kept from before), just before the request goes out.
int countRequest(void* user, char*, char*, int, int) {
  ++static_cast<Body*>(user)->requestsSent;
  return CURL_PREREQFUNC_OK;
}

// How a failed exchange went: whether its request reached the host and
// whether an HTTP answer had begun.
struct Progress {
  bool reached = false;
  bool answered = false;
  long proxyStatus = 0;  // the proxy's answer to CONNECT, 0 without one
};

// A failure without an HTTP answer, in plain words for the console, and
// what it says of the network: no connection (NoAnswer, Untrusted,
// ProxyRefused) or a failed exchange on a working one (BrokenOff).
Error transportError(const std::string& url, CURLcode code, const std::string& detail, Progress progress) {
  const std::string host = hostOf(url);
  const NetworkTrouble trouble = progress.reached ? NetworkTrouble::BrokenOff : NetworkTrouble::NoAnswer;
  const auto failure = [&url](std::string reason, NetworkTrouble network, int status = 0) {
    return Error::network("get", url, std::move(reason), network, status);
  };
  if (progress.proxyStatus >= 300) {
    return failure("the proxy refused", NetworkTrouble::ProxyRefused, static_cast<int>(progress.proxyStatus));
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return failure("the name " + host + " was not found", trouble);
    case CURLE_COULDNT_RESOLVE_PROXY: return failure("the name of the proxy was not found", trouble);
    case CURLE_COULDNT_CONNECT: return failure(host + " could not be reached", trouble);
    case CURLE_OPERATION_TIMEDOUT:
      return failure(
          progress.answered ? host + " did not finish its answer in time" : host + " did not answer in time",
          trouble);
    case CURLE_PEER_FAILED_VERIFICATION:
      return failure(host + " showed a certificate this computer does not trust", NetworkTrouble::Untrusted);
    case CURLE_SSL_CONNECT_ERROR: return failure("no secure connection to " + host, trouble);
#if LIBCURL_VERSION_NUM >= 0x074900
    case CURLE_PROXY: return failure("the proxy did not pass the request on to " + host, trouble);
#endif
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return failure("the connection to " + host + " broke off", trouble);
    default: return failure(host + ": " + detail, trouble);
  }
}

// True when an answer's bytes are a web page (a sign-in, filter or error
// page) rather than a service's JSON or a picture: its type is text, or it
// begins, after white space, with markup.
bool isWebPage(std::string_view bytes, std::string_view contentType) {
  if (lower(contentType).starts_with("text/")) return true;
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

// What a refused answer (a status other than 200) tells: a 404 or 410 that
// the thing asked for is not there, a 429 or a 5xx that the service is
// busy, 407 and 511 that the network stands in the way. Any other status
// says nothing of what was asked when it came with a web page rather than
// the service's own answer, or, for a picture, when it is a refusal of
// access (a filter's 401, 403 or 451).
NetworkTrouble refusalTrouble(int status, std::string_view body, std::string_view contentType, bool json) {
  if (status == 407) return NetworkTrouble::ProxyRefused;
  if (status == 511) return NetworkTrouble::NotTheService;
  if (status == 404 || status == 410 || status == 429 || status >= 500) return NetworkTrouble::None;
  if (json) return isWebPage(body, contentType) ? NetworkTrouble::NotTheService : NetworkTrouble::None;
  return status == 401 || status == 403 || status == 451 ? NetworkTrouble::NotTheService
                                                         : NetworkTrouble::None;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& header) {
    if (curl_slist* longer = curl_slist_append(list, header.c_str())) list = longer;
  }
};

}  // namespace

void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

WebClient::WebClient(WebClientSettings settings, SleepFunction sleep)
    : settings_(std::move(settings)), sleep_(std::move(sleep)), handle_(std::make_unique<Handle>()) {}

WebClient::~WebClient() = default;

const std::optional<std::string>& WebClient::systemProxy(const std::string& origin) {
  auto found = proxies_.find(origin);
  if (found == proxies_.end()) found = proxies_.emplace(origin, systemProxyFor(origin + "/")).first;
  return found->second;
}

const WebClient::Rest* WebClient::activeRest(std::string_view url) const {
  const auto found = resting_.find(originOf(url));
  if (found == resting_.end() || std::chrono::steady_clock::now() >= found->second.Until) return nullptr;
  return &found->second;
}

bool WebClient::rests(std::string_view url) const { return activeRest(url) != nullptr; }

void WebClient::rest(std::string_view url, const Error& failure, std::chrono::milliseconds duration) {
  resting_.insert_or_assign(originOf(url), Rest{failure, std::chrono::steady_clock::now() + duration});
}

namespace {

// Sets `curl` (reset to its defaults; the connection cache survives) up
// for one GET of `requested`: the headers, the limits, TLS, `proxy` when
// one is to be named, and the body's collector.
void setUpRequest(CURL* curl, const std::string& requested, bool json, const WebClientSettings& settings,
                  const std::optional<std::string>* proxy, Body& body, HeaderList& headers, char* errors) {
  curl_easy_reset(curl);
  // Without an Accept of its own a download sends none, not libcurl's
  // "Accept: */*".
  headers.add(json ? "Accept: application/json" : "Accept:");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(curl, CURLOPT_URL, requested.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(userAgent).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.Timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.ConnectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, tlsOptionBits());
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_OPTIONS, tlsOptionBits());
  if (proxy != nullptr && *proxy) curl_easy_setopt(curl, CURLOPT_PROXY, (*proxy)->c_str());
#ifdef _WIN32
  // A proxy that asks for Windows sign-in is answered with the signed-in
  // user's own credentials through SSPI; no password is asked or kept.
  curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_NEGOTIATE | CURLAUTH_NTLM);
  curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":");
#endif
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // One kept connection for each host of a run: the services, the picture
  // hosts they point to, and Openverse's many sources.
  curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 16L);
  if (json) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // any compression curl can undo
  if (!settings.CertificateAuthorities.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, settings.CertificateAuthorities.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, countRequest);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &body);
}

}  // namespace

Result<std::string> WebClient::get(const std::string& url, bool json, std::size_t limit, Answer& answer) {
  answer = {};
  CURL* curl = handle_->curl;
  if (curl == nullptr) return std::unexpected(Error::failed("get", url, "cannot start the web client"));
  if (const Rest* resting = activeRest(url)) return std::unexpected(resting->Failure);
  // libcurl reads the proxy variables itself; without them, the system's
  // settings name the proxy (Windows), asked once per host.
  const std::string origin = originOf(url);
  const bool systemsProxy =
      (origin.starts_with("https://") || origin.starts_with("http://")) && !proxyVariableSet(url);
  Body body{curl, {}, limit};
  HeaderList headers;
  handle_->errors[0] = '\0';
  setUpRequest(curl, requestableURL(url), json, settings_, systemsProxy ? &systemProxy(origin) : nullptr,
               body, headers, handle_->errors);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The headers list and the body live on this frame: let go of them.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, nullptr);
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && (body.full || body.refused))) {
    return answered(url, json, static_cast<int>(status), std::move(body.bytes), answer);
  }
  return std::unexpected(failed(url, static_cast<int>(result), status != 0, body.requestsSent));
}

Result<std::string> WebClient::answered(const std::string& url, bool json, int status, std::string bytes,
                                        Answer& answer) {
  CURL* curl = handle_->curl;
  const std::string origin = originOf(url);
  stalls_.erase(origin);
  if (status == 429) {
    ++refusals_[origin];
  } else {
    refusals_.erase(origin);
  }
  const char* type = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
  answer.ContentType = type != nullptr ? type : "";
  if (status != 200) {
    if (status == 429) {
      // libcurl reads both forms, seconds and a date; a day is longer than
      // any run.
      curl_off_t seconds = 0;
      curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &seconds);
      answer.RetryAfter = std::chrono::seconds(std::clamp<curl_off_t>(seconds, 0, 24 * 60 * 60));
    }
    return std::unexpected(
        Error::refused("get", url, status, refusalTrouble(status, bytes, answer.ContentType, json)));
  }
  if (!json && isWebPage(bytes, answer.ContentType)) {
    return std::unexpected(Error::network("get", url, "a web page", NetworkTrouble::NotTheService));
  }
  return bytes;
}

Error WebClient::failed(const std::string& url, int code, bool answerBegun, int requestsSent) {
  CURL* curl = handle_->curl;
  const auto result = static_cast<CURLcode>(code);
  const char* last = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &last);
  const std::string failedURL = last != nullptr ? last : url;
  std::string detail = handle_->errors[0] != '\0' ? handle_->errors : curl_easy_strerror(result);
  if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT ||
      result == CURLE_TOO_MANY_REDIRECTS) {
    // A bad address, not the network.
    return Error::failed("get", failedURL, std::move(detail));
  }
  // Each request of a redirect chain finds its connection ready before it
  // goes out; one more than the redirects followed means the last one did.
  long redirects = 0;
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
  Progress progress{requestsSent > redirects, answerBegun, 0};
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &progress.proxyStatus);
  Error error = transportError(failedURL, result, detail, progress);
  if (progress.answered) stalls_.erase(originOf(failedURL));
  if (error.Network != NetworkTrouble::BrokenOff) {
    // No connection could be made: every request to the host would cost
    // its limit once more.
    rest(failedURL, error, settings_.CoolDown);
  } else if (result == CURLE_OPERATION_TIMEDOUT && !progress.answered &&
             ++stalls_[originOf(failedURL)] >= 2) {
    // A host that takes requests and answers none: one silence is a slow
    // answer, two in a row a host that is not serving.
    rest(failedURL, error, settings_.CoolDown);
  }
  return error;
}

Result<std::optional<nlohmann::json>> WebClient::getJSON(const std::string& url, std::size_t limit) {
  std::chrono::milliseconds waited{0};
  for (int attempt = 0;; ++attempt) {
    Answer answer;
    auto body = get(url, true, limit, answer);
    if (!body) {
      // A resting host's 429 is the one that put it to rest: no request
      // went out, and none is repeated.
      if (body.error().Status == 429 && !rests(url)) {
        const std::chrono::milliseconds wait =
            answer.RetryAfter.count() > 0 ? answer.RetryAfter : waitAfter429;
        if (attempt < repeatsAfter429 && waited + wait <= longestWaitFor429) {
          sleep_(wait);
          waited += wait;
          continue;
        }
        // Asked to slow down for longer than a request may wait: the host
        // rests, as long as it asked if that is longer.
        rest(url, body.error(), std::max(settings_.CoolDown, answer.RetryAfter));
      }
      return std::unexpected(body.error());
    }
    nlohmann::json value = nlohmann::json::parse(*body, nullptr, false);
    if (value.is_object()) return std::optional<nlohmann::json>(std::move(value));
    if (value.is_null()) return std::optional<nlohmann::json>();
    // A web page in place of the JSON is a sign-in or filter page standing
    // in for the service; any other body is a broken answer of the
    // service's, which tells of nothing found.
    if (isWebPage(*body, answer.ContentType)) {
      return std::unexpected(Error::network("read", url, "a web page", NetworkTrouble::NotTheService));
    }
    return std::unexpected(
        Error::failed("read", url, value.is_discarded() ? "invalid JSON" : "the JSON is not an object"));
  }
}

Result<std::string> WebClient::download(const std::string& url) {
  const bool resting = rests(url);
  Answer answer;
  auto bytes = get(url.substr(0, url.find('?')), false, largestPictureBody, answer);
  if (!bytes && bytes.error().Status == 429 && !resting) {
    // One 429 fails this picture alone: picture hosts refuse single files
    // under load, and the next may come at once. The host rests when it
    // asks to (Retry-After, for as long as it asks) or when its refusals
    // last as long as a JSON request's repeats would.
    if (answer.RetryAfter.count() > 0) {
      rest(url, bytes.error(), answer.RetryAfter);
    } else if (refusals_[originOf(url)] > repeatsAfter429) {
      rest(url, bytes.error(), settings_.CoolDown);
    }
  }
  return bytes;
}

}  // namespace vg
