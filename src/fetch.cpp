// The web client over libcurl.
#include "fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <thread>

#include "platform.h"
#include "proxy.h"
#include "text.h"

namespace vg {

Error httpErr(int status) {
  Error error;
  error.Reason = "http " + std::to_string(status);
  error.Status = status;
  return error;
}

long tlsOptionBits() { return CURLSSLOPT_REVOKE_BEST_EFFORT; }

bool isNetworkFailure(const Error& error) {
  return error.Network != NetworkTrouble::None || error.Status >= 500 || error.Status == 429;
}

bool isOutOfReach(const Error& error) {
  return error.Network == NetworkTrouble::NoAnswer || error.Network == NetworkTrouble::Untrusted;
}

namespace {

// "scheme://host[:port]" of `url`, lower-cased: the key under which the
// client remembers hosts out of reach and their proxies.
std::string originOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return lower(url.substr(0, url.find_first_of("/?#")));
  std::string_view authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);  // a user name is no part of the host
  }
  return lower(url.substr(0, scheme + 3)) + lower(authority);
}

// "host[:port]" of `url`, lower-cased, as the console names a host.
std::string hostOf(std::string_view url) {
  std::string origin = originOf(url);
  const std::size_t scheme = origin.find("://");
  return scheme == std::string::npos ? origin : origin.substr(scheme + 3);
}

}  // namespace

std::string networkReason(const Error& error) {
  std::string host = hostOf(error.Path);
  if (host.empty()) host = "the service";
  if (error.Status == 429) return host + " asked to slow down (" + error.Reason + ")";
  if (error.Status >= 500) return host + " had a server error (" + error.Reason + ")";
  switch (error.Network) {
    case NetworkTrouble::NotTheService: return host + " sent a page that is not the service's answer";
    case NetworkTrouble::None: return host + ": " + error.Reason;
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
  std::string bytes;
  std::size_t limit = 0;
  std::size_t drained = 0;  // bytes read and thrown away
  bool full = false;        // the limit was reached; the rest is not kept
  bool refused = false;     // the status was not 200; the body is not kept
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
    body->refused = true;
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

// A failure without an HTTP answer, in plain words for the console, and
// what it says of the network.
Error transportError(const std::string& url, CURLcode code, const std::string& detail, bool answered) {
  const std::string host = hostOf(url);
  Error error = Error::failed("get", url, {});
  error.Network = answered ? NetworkTrouble::BrokenOff : NetworkTrouble::NoAnswer;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: error.Reason = "the name " + host + " was not found"; break;
    case CURLE_COULDNT_RESOLVE_PROXY: error.Reason = "the name of the proxy was not found"; break;
    case CURLE_COULDNT_CONNECT: error.Reason = host + " could not be reached"; break;
    case CURLE_OPERATION_TIMEDOUT:
      error.Reason =
          answered ? host + " did not finish its answer in time" : host + " did not answer in time";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
      error.Reason = host + " showed a certificate this computer does not trust";
      error.Network = NetworkTrouble::Untrusted;
      break;
    case CURLE_SSL_CONNECT_ERROR: error.Reason = "no secure connection to " + host; break;
#if LIBCURL_VERSION_NUM >= 0x074900
    case CURLE_PROXY: error.Reason = "the proxy did not pass the request on to " + host; break;
#endif
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: error.Reason = "the connection to " + host + " broke off"; break;
    default: error.Reason = host + ": " + detail; break;
  }
  return error;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& header) {
    if (curl_slist* longer = curl_slist_append(list, header.c_str())) list = longer;
  }
};

}  // namespace

std::string requestableURL(std::string_view url) {
  // The scheme and host stay as they are (a host is not percent-encoded);
  // the rest is checked from the first "/", "?" or "#" after "//".
  std::size_t from = 0;
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    from = std::min(url.find_first_of("/?#", scheme + 3), url.size());
  }
  // What may stand in a URL is kept, escapes ("%") included.
  std::string result(url.substr(0, from));
  return result.append(percentEncoded(url.substr(from), ":/?#[]@!$&'()*+,;=%"));
}

void sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

WebClient::WebClient(WebClientSettings settings, SleepFunction sleep)
    : settings_(std::move(settings)), sleep_(std::move(sleep)), handle_(std::make_unique<Handle>()) {}

WebClient::~WebClient() = default;

const std::optional<std::string>& WebClient::systemProxy(const std::string& origin) {
  auto found = proxies_.find(origin);
  if (found == proxies_.end()) found = proxies_.emplace(origin, systemProxyFor(origin + "/")).first;
  return found->second;
}

Result<std::string> WebClient::get(const std::string& url, bool json, std::size_t limit) {
  CURL* curl = handle_->curl;
  if (curl == nullptr) return std::unexpected(Error::failed("get", url, "cannot start the web client"));
  const std::string origin = originOf(url);
  if (const auto known = outOfReach_.find(origin); known != outOfReach_.end()) {
    return std::unexpected(known->second);
  }
  // Every request starts from the defaults; the connection cache survives.
  curl_easy_reset(curl);

  Body body{curl, {}, limit};
  HeaderList headers;
  if (json) {
    headers.add("Accept: application/json");
  } else {
    headers.add("Accept:");  // removes the "Accept: */*" libcurl would send
  }
  handle_->errors[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->errors);
  const std::string requested = requestableURL(url);
  curl_easy_setopt(curl, CURLOPT_URL, requested.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(userAgent).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.Timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.ConnectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, tlsOptionBits());
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_OPTIONS, tlsOptionBits());
  // libcurl reads the proxy variables itself; without them, the system's
  // settings name the proxy (Windows), asked once per host.
  if ((origin.starts_with("https://") || origin.starts_with("http://")) && !proxyVariableSet(url)) {
    if (const auto& proxy = systemProxy(origin)) curl_easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());
  }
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
  if (!settings_.CertificateAuthorities.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.CertificateAuthorities.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The headers list and the body live on this frame: let go of them.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);

  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && (body.full || body.refused))) {
    if (status != 200) {
      Error refused = httpErr(static_cast<int>(status));
      refused.Operation = "get";
      refused.Path = url;
      return std::unexpected(std::move(refused));
    }
    return std::move(body.bytes);
  }
  const char* last = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &last);
  const std::string failedURL = last != nullptr ? last : url;
  std::string detail = handle_->errors[0] != '\0' ? handle_->errors : curl_easy_strerror(result);
  Error error = transportError(failedURL, result, detail, status != 0);
  if (result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT ||
      result == CURLE_TOO_MANY_REDIRECTS) {
    error.Network = NetworkTrouble::None;  // a bad address, not the network
    error.Reason = std::move(detail);
  }
  // A host that gave no answer at all is not asked again: every later
  // request to it would cost its time limit once more.
  if (isOutOfReach(error)) outOfReach_.emplace(originOf(failedURL), error);
  return std::unexpected(std::move(error));
}

Result<std::optional<nlohmann::json>> WebClient::getJSON(const std::string& url) {
  for (int attempt = 0;; ++attempt) {
    auto body = get(url, true, largestJSONBody);
    if (!body) {
      if (body.error().Status == 429 && attempt < repeatsAfter429) {
        sleep_(waitAfter429);
        continue;
      }
      return std::unexpected(body.error());
    }
    nlohmann::json value = nlohmann::json::parse(*body, nullptr, false);
    // A body that is no JSON object is not what these services send: a
    // sign-in or filter page stands in their place.
    const auto notTheService = [&url](const char* reason) {
      Error error = Error::failed("read", url, reason);
      error.Network = NetworkTrouble::NotTheService;
      return std::unexpected(std::move(error));
    };
    if (value.is_discarded()) return notTheService("invalid JSON");
    if (value.is_null()) return std::optional<nlohmann::json>();
    if (!value.is_object()) return notTheService("the JSON is not an object");
    return std::optional<nlohmann::json>(std::move(value));
  }
}

Result<std::string> WebClient::download(const std::string& url) {
  return get(url.substr(0, url.find('?')), false, largestPictureBody);
}

}  // namespace vg
