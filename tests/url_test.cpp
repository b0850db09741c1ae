/*
 * Checks the helpers that build, repair and take apart web addresses, on plain strings and without
 * a network. Text going into an address is escaped in full, while an address that came from
 * outside is only mended where it could not be sent as it stands. The last test covers reading
 * parts of an address and deciding whether to keep it as a link.
 */
#include "url.h"

#include <gtest/gtest.h>

#include <string>

namespace vg {
namespace {

// A slash inside a segment is data and becomes %2F, so the name stays one segment. A space becomes
// %20 in a path but "+" in a query, and the query's keys come out sorted.
TEST(Escaping, PathSegmentsAndQueries) {
  EXPECT_EQ(escapePathSegment("Eiffel Tower"), "Eiffel%20Tower");
  EXPECT_EQ(escapePathSegment("AC/DC (band)"), "AC%2FDC%20%28band%29");
  EXPECT_EQ(escapePathSegment("a-._~$&+:=@z"), "a-._~$&+:=@z");
  EXPECT_EQ(escapePathSegment("S\u00E3o?#%"), "S%C3%A3o%3F%23%25");
  EXPECT_EQ(queryString({{"q", "Eiffel Tower"}, {"category", "photograph"}, {"page_size", "8"}}),
            "?category=photograph&page_size=8&q=Eiffel+Tower");
  EXPECT_EQ(queryString({{"k", "a|b&c=d+e/\u00E9~"}}), "?k=a%7Cb%26c%3Dd%2Be%2F%C3%A9~");
}

// Escapes already present must survive: "%20" may not turn into "%2520".
TEST(RequestableURL, EncodedOnlyWhereTheyMustBe) {
  const struct {
    std::string given, sent;
  } cases[] = {
      {"https://upload.wikimedia.org/a/ab/Tower%20(1).jpg",
       "https://upload.wikimedia.org/a/ab/Tower%20(1).jpg"},
      {"https://h.org/w/api.php?a=b&c=d%7Ce+f#top", "https://h.org/w/api.php?a=b&c=d%7Ce+f#top"},
      {"https://h.org/p/x-y_z.~!$&'()*+,;=:@[]", "https://h.org/p/x-y_z.~!$&'()*+,;=:@[]"},
      {"https://h.org/Eiffel Tower.jpg", "https://h.org/Eiffel%20Tower.jpg"},
      {"https://h.org/Z\xC3\xBCrich.jpg", "https://h.org/Z%C3%BCrich.jpg"},
      {"https://h.org/a\"<>\\^`{|}\x7F\t.jpg", "https://h.org/a%22%3C%3E%5C%5E%60%7B%7C%7D%7F%09.jpg"},
      {"https://h.org?q=a b", "https://h.org?q=a%20b"},
      {"https://h.org", "https://h.org"},
  };
  for (const auto& c : cases) EXPECT_EQ(requestableURL(c.given), c.sent) << c.given;
}

TEST(WebAddress, PartsAndChecks) {
  EXPECT_EQ(originOf("HTTPS://User@Upload.Wikimedia.org:8443/a?b#c"), "https://upload.wikimedia.org:8443");
  EXPECT_EQ(hostOf("https://upload.wikimedia.org/wikipedia/x.jpg"), "upload.wikimedia.org");
  EXPECT_EQ(hostAndPort("http://h.example/x"), (std::pair<std::string, int>{"h.example", 80}));
  EXPECT_EQ(hostAndPort("https://h.example:8443/"), (std::pair<std::string, int>{"h.example", 8443}));
  EXPECT_EQ(hostAndPort("https://[::1]/"), (std::pair<std::string, int>{"[::1]", 443}));
  // Without a scheme the port is taken to be 443.
  EXPECT_EQ(hostAndPort("h.example"), (std::pair<std::string, int>{"h.example", 443}));

  // Whether an address from outside is kept as a link, and whether it
  // begins as one.
  const struct {
    std::string given, kept;
    bool web;
  } cases[] = {
      {" https://commons.wikimedia.org/wiki/File:A.jpg ", "https://commons.wikimedia.org/wiki/File:A.jpg",
       false},
      {"//creativecommons.org/licenses/by/4.0/", "https://creativecommons.org/licenses/by/4.0/", false},
      {"HTTP://h.org/x", "HTTP://h.org/x", true},
      {"javascript:alert(1)", "", false},
      {"https://h.org/a b", "", true},
      {"https://h.org/\"onmouseover", "", true},
      {"https://h.org/<x>", "", true},
      {"https://h.org/\xFF", "", true},
      {"https://h.org/" + std::string(2000, 'a'), "", true},
  };
  // The two functions differ on purpose: webAddress trims and completes its input before judging
  // it, while isWebAddress looks at the raw beginning, so a leading space makes it false.
  for (const auto& c : cases) {
    EXPECT_EQ(webAddress(c.given), c.kept) << c.given;
    EXPECT_EQ(isWebAddress(c.given), c.web) << c.given;
  }
}

}  // namespace
}  // namespace vg
