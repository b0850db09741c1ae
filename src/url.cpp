// Web addresses.
#include "url.h"

#include <algorithm>
#include <cstdlib>

#include "text.h"

namespace vg {

namespace {

// Takes web addresses apart, escapes and unescapes their text, and checks and prepares addresses
// that came from elsewhere. The functions share no state and work on the bytes passed in. Host
// lookups build on one another: hostAndPort calls hostOf, which strips the scheme from what
// originOf returns. Escaping rests on percentEncoded, whose callers differ in the extra bytes they
// keep.
constexpr std::size_t addressLimit = 2000;  // bytes

// A query key or value: a space becomes "+", every other byte as in
// percentEncoded.
std::string escapeQueryPart(std::string_view text) {
  // Splitting at spaces lets "+" stand only for a space: "a b+c" gives "a+b%2Bc", as
  // percentEncoded escapes a real plus. After the last space the count passed to substr runs past
  // the end, which substr cuts to the rest.
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t space = text.find(' ', start);
    out += percentEncoded(text.substr(start, space - start));
    if (space == std::string_view::npos) return out;
    out += '+';
    start = space + 1;
  }
}

}  // namespace

std::string percentEncoded(std::string_view text, std::string_view kept) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char character : text) {
    // Where char is signed, a byte above 127 would be negative and index outside hex below.
    const auto c = static_cast<unsigned char>(character);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved || kept.find(character) != std::string_view::npos) {
      out.push_back(character);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string percentDecoded(std::string_view text) {
  const auto digit = hexDigitValue;
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Both digits must lie inside the text, so a "%" among the last two bytes is copied as it is.
    // "%2F" gives 2 * 16 + 15 = 47, a "/".
    if (text[at] == '%' && at + 2 < text.size() && digit(text[at + 1]) >= 0 && digit(text[at + 2]) >= 0) {
      out.push_back(static_cast<char>(digit(text[at + 1]) * 16 + digit(text[at + 2])));
      at += 2;
    } else {
      out.push_back(text[at]);
    }
  }
  return out;
}

std::string escapePathSegment(std::string_view text) { return percentEncoded(text, "$&+:=@"); }

std::string queryString(std::vector<std::pair<std::string, std::string>> pairs) {
  // Sorting by key alone leaves the order of pairs with the same key unspecified.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string query;
  for (const auto& [key, value] : pairs) {
    query += query.empty() ? '?' : '&';
    query += escapeQueryPart(key);
    query += '=';
    query += escapeQueryPart(value);
  }
  return query;
}

std::string beforeQuery(std::string_view url) { return std::string(url.substr(0, url.find('?'))); }

std::string schemeOf(std::string_view url) {
  const std::size_t end = url.find("://");
  return end == std::string_view::npos ? std::string() : lower(url.substr(0, end));
}

std::string originOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return lower(url.substr(0, url.find_first_of("/?#")));
  std::string_view authority = url.substr(scheme + 3);
  // The path goes before the search for "@", so an "@" in a path or query is not taken for the end
  // of a user name.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);  // a user name is no part of the host
  }
  return lower(url.substr(0, scheme + 3)) + lower(authority);
}

std::string hostOf(std::string_view url) {
  std::string origin = originOf(url);
  const std::size_t scheme = origin.find("://");
  return scheme == std::string::npos ? origin : origin.substr(scheme + 3);
}

std::pair<std::string, int> hostAndPort(std::string_view url) {
  std::string host = hostOf(url);
  int port = schemeOf(url) == "http" ? 80 : 443;
  // A colon inside an IPv6 literal's brackets is no port.
  if (const std::size_t colon = host.rfind(':'); colon != std::string::npos && host.back() != ']') {
    port = std::atoi(host.c_str() + colon + 1);
    host.resize(colon);
  }
  return {host, port};
}

bool isWebAddress(std::string_view url) {
  const std::string scheme = lower(url.substr(0, 8));
  return scheme.starts_with("http://") || scheme.starts_with("https://");
}

std::string webAddress(std::string_view url) {
  std::string address = trim(url);
  if (address.starts_with("//")) address.insert(0, "https:");
  // The limit counts the address after trimming and with any "https:" put in front.
  if (!isWebAddress(address) || address.size() > addressLimit) return {};
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
        c == '`') {
      return {};
    }
  }
  return isValidUTF8(address) ? address : std::string();
}

std::string requestableURL(std::string_view url) {
  // The scheme and host stay as they are (a host is not percent-encoded);
  // the rest is checked from the first "/", "?" or "#" after "//".
  std::size_t from = 0;
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    from = std::min(url.find_first_of("/?#", scheme + 3), url.size());
  }
  // What may stand in a URL is kept, escapes ("%") included.
  std::string result(url.substr(0, from));
  // Keeping "%" stops an existing "%20" from becoming "%2520".
  return result.append(percentEncoded(url.substr(from), ":/?#[]@!$&'()*+,;=%"));
}

}  // namespace vg
