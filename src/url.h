// Web addresses: their parts (scheme, origin, host), the percent-encoding
// behind the program's URL paths, queries and page links, the check that
// an address from outside is a plain web address, and the form in which
// an address is sent.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vg {

// `text` with every byte percent-encoded ("%" and two upper-case hex
// digits) except ASCII letters, digits, "-._~" and the bytes in `kept`.
std::string percentEncoded(std::string_view text, std::string_view kept = {});

// `text` with every "%" and two hex digits (either case) as the byte they
// name; any other "%" stays.
std::string percentDecoded(std::string_view text);

// `text` escaped as one URL path segment: letters, digits and "-._~$&+:=@"
// stay, every other byte becomes "%" and two upper-case hex digits.
std::string escapePathSegment(std::string_view text);

// "?" and the pairs in ascending byte order of their keys, "key=value"
// joined by "&"; letters, digits and "-._~" stay, a space becomes "+",
// every other byte is escaped.
std::string queryString(std::vector<std::pair<std::string, std::string>> pairs);

// `url` before its first "?" (all of it without one).
std::string beforeQuery(std::string_view url);

// The lower-cased scheme of `url` ("https"), empty when it has no "://".
std::string schemeOf(std::string_view url);

// "scheme://host[:port]" of `url`, lower-cased, without a user name.
std::string originOf(std::string_view url);

// "host[:port]" of `url`, lower-cased, as the console names a host.
std::string hostOf(std::string_view url);

// The host of `url` and its port: the one written, else 80 for http and
// 443 for anything else (https when there is no scheme).
std::pair<std::string, int> hostAndPort(std::string_view url);

// True when `url` begins with "http://" or "https://" (any case).
bool isWebAddress(std::string_view url);

// `url` when it is an http or https address of at most 2,000 bytes without
// spaces, controls, quotes or angle brackets (a protocol-relative "//…"
// taken as https); else empty.
std::string webAddress(std::string_view url);

// `url` as it is sent: after the host, every byte that may not stand in a
// URL (a space, a control character, a byte above 127, and the like) is
// percent-encoded, as services now and then hand out such picture URLs.
// A valid URL comes back byte for byte as it was, escapes included.
std::string requestableURL(std::string_view url);

}  // namespace vg
