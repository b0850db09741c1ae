// Proxy settings as users write them: whether one of the standard proxy
// variables is set (libcurl then reads it itself), and the Windows forms of
// a manual proxy ("host:port" or "https=host:port;http=…") with its bypass
// list ("*.school.example;<local>"), read here so that they can be tested
// on every platform; and the proxy the system's settings name for an
// address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vg {

// True when a variable libcurl reads for `url`'s scheme is set and not
// empty: https_proxy or HTTPS_PROXY for https, http_proxy for http, and
// all_proxy or ALL_PROXY for both.
bool proxyVariableSet(std::string_view url);

// The proxy that the setting `proxies` names for `scheme` ("https"): the
// entry "scheme=host:port" for it, else an entry without a scheme (one for
// all), else a "socks=host:port" entry as "socks4://host:port"; empty when
// it names none. Entries are separated by ";" or white space.
std::string proxyForScheme(std::string_view proxies, std::string_view scheme);

// True when `host` (with `port`) matches the bypass list `list`: entries
// separated by ";", "," or white space, each a host name, address or
// pattern with "*" for any run of characters, matched without regard to
// case, with or without a scheme and a port; "<local>" matches every name
// without a dot.
bool bypassesProxy(std::string_view host, int port, std::string_view list);

// The proxy that the signed-in user's system settings name for `url`:
// "host:port" (or "socks4://host:port"), empty text for a direct
// connection, or nothing where the platform has no such settings and
// libcurl's own defaults apply (POSIX). On Windows: automatic configuration
// (a PAC address or auto-detection) first, its first proxy serving, then
// the manual proxy with its bypass list.
std::optional<std::string> systemProxyFor(const std::string& url);

}  // namespace vg
