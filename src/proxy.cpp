// Proxy settings.
#include "proxy.h"

#include <cstdlib>
#include <vector>

#include "platform.h"
#include "text.h"
#include "url.h"

namespace vg {

namespace {

// The views point into `list`, so they hold only while its text lives. Runs of separators give no
// empty entries: "a;;b" gives "a" and "b".
std::vector<std::string_view> entries(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> found;
  for (std::size_t start = 0; start < list.size();) {
    // For the last entry the search gives npos; held to the list's size, `end + 1` then ends the
    // loop instead of wrapping round to 0 and starting over.
    const std::size_t end = std::min(list.find_first_of(separators, start), list.size());
    if (end > start) found.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return found;
}

bool variableSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// `text` matches `pattern`, in which "*" stands for any run of characters.
bool matches(std::string_view text, std::string_view pattern) {
  // `star` is the place of the latest "*" in the pattern, `resume` the place in the text where the
  // run it stands for ends so far.
  std::size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // A mismatch after a "*" lengthens its run by one character and tries the rest of the
      // pattern again. "*.b" on "a.a.b" first matches the dot at 1, fails at the second "a", and
      // succeeds from the dot at 3.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool proxyVariableSet(std::string_view url) {
  const std::string scheme = schemeOf(url);
  if (variableSet("all_proxy") || variableSet("ALL_PROXY")) return true;
  if (scheme == "https") return variableSet("https_proxy") || variableSet("HTTPS_PROXY");
  // HTTP_PROXY in capitals does not count: libcurl ignores it, as a CGI server fills that name
  // from a request's Proxy header.
  return scheme == "http" && variableSet("http_proxy");
}

// An entry for the scheme returns at once, wherever it stands; the other two kinds wait for the
// end of the list. "p:80;https=q:81" gives "q:81" for https and "p:80" for http.
std::string proxyForScheme(std::string_view proxies, std::string_view scheme) {
  std::string forAll, socks;
  for (const std::string_view entry : entries(proxies, "; \t")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (forAll.empty()) forAll = entry;
      continue;
    }
    const std::string name = lower(entry.substr(0, equals));
    const std::string_view value = entry.substr(equals + 1);
    // "https=" with nothing after it counts as no entry, so the fallbacks still apply.
    if (value.empty()) continue;
    if (name == lower(scheme)) return std::string(value);
    if (name == "socks" && socks.empty()) socks = "socks4://" + std::string(value);
  }
  return forAll.empty() ? socks : forAll;
}

bool bypassesProxy(std::string_view host, int port, std::string_view list) {
  const std::string name = lower(host);
  const std::string withPort = name + ":" + std::to_string(port);
  for (const std::string_view entry : entries(list, ";, \t")) {
    std::string pattern = lower(entry);
    if (pattern == "<local>") {
      // An IPv6 address such as "::1" has no dot either, but its colons show that it is no local
      // name.
      if (name.find('.') == std::string::npos && name.find(':') == std::string::npos) return true;
      continue;
    }
    if (const std::size_t scheme = pattern.find("://"); scheme != std::string::npos)
      pattern.erase(0, scheme + 3);
    const bool hasPort = pattern.rfind(':') != std::string::npos && pattern.back() != ']' &&
                         pattern.find(':') == pattern.rfind(':');
    if (matches(hasPort ? withPort : name, pattern)) return true;
  }
  return false;
}

std::optional<std::string> systemProxyFor(const std::string& url) {
  const std::optional<ProxySettings> settings = systemProxySettings();
  if (!settings) return std::nullopt;
  if (settings->AutoDetect || !settings->ScriptAddress.empty()) {
    // A list of proxies is tried in order by the system; the first one
    // serves here.
    if (auto proxies = automaticProxiesFor(url, settings->ScriptAddress, settings->AutoDetect)) {
      // An automatic answer is final, even one that names no proxy; the manual settings serve only
      // when no answer came.
      return proxyForScheme(*proxies, "https");
    }
  }
  if (settings->Manual.empty()) return std::string();
  const auto [host, port] = hostAndPort(url);
  if (bypassesProxy(host, port, settings->Bypass)) return std::string();
  const std::string scheme = schemeOf(url);
  return proxyForScheme(settings->Manual, scheme.empty() ? "https" : scheme);
}

}  // namespace vg
