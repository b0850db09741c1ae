// The web client over libcurl.
#include "fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <thread>

#include "text.h"

namespace vg {

Error httpErr(int status) {
  Error error;
  error.Reason = "http " + std::to_string(status);
  error.Status = status;
  return error;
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

WebClient::WebClient(WebClientSettings settings)
    : settings_(std::move(settings)), handle_(std::make_unique<Handle>()) {
  if (!settings_.Sleep) {
    settings_.Sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
  }
}

WebClient::~WebClient() = default;

Result<std::string> WebClient::get(const std::string& url, bool json, std::size_t limit) {
  CURL* curl = handle_->curl;
  if (curl == nullptr) return std::unexpected(Error{"get", url, {}, "cannot start the web client"});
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
    if (status != 200) return std::unexpected(httpErr(static_cast<int>(status)));
    return std::move(body.bytes);
  }
  std::string text = handle_->errors[0] != '\0' ? handle_->errors : curl_easy_strerror(result);
  return std::unexpected(Error{"get", url, {}, std::move(text)});
}

Result<std::optional<nlohmann::json>> WebClient::getJSON(const std::string& url) {
  for (int attempt = 0;; ++attempt) {
    auto body = get(url, true, largestJSONBody);
    if (!body) {
      if (body.error().Status == 429 && attempt < repeatsAfter429) {
        settings_.Sleep(waitAfter429);
        continue;
      }
      return std::unexpected(body.error());
    }
    nlohmann::json value = nlohmann::json::parse(*body, nullptr, false);
    if (value.is_discarded()) return std::unexpected(Error{"read", url, {}, "invalid JSON"});
    if (value.is_null()) return std::optional<nlohmann::json>();
    if (!value.is_object()) return std::unexpected(Error{"read", url, {}, "the JSON is not an object"});
    return std::optional<nlohmann::json>(std::move(value));
  }
}

Result<std::string> WebClient::download(const std::string& url) {
  return get(url.substr(0, url.find('?')), false, largestPictureBody);
}

}  // namespace vg
