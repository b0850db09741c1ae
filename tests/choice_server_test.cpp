/*
 * Checks the decision whether a local HTTP server takes a request, made from the request's fields
 * alone, with no socket opened. Two accepted requests, a first page load and a later change, serve
 * as patterns; the cases are these or edited copies of them, and each goes through doorRefusal
 * with the same port and secret. The reason and the status that come back are both compared, an
 * empty reason with status 0 meaning the request is let in. The comparison of secrets is then
 * tested by itself.
 */
#include "choice_server.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(Door, LetsInOnlyThisRunsPageFromItsOwnOrigin) {
  const std::string secret(64, 'a');
  // As long as the secret and different only in its last character, so a comparison that looked at
  // the length or at the first characters alone would take it for the right one.
  const std::string wrong = std::string(63, 'a') + "b";
  // The first load carries the secret in its query and sets neither Origin nor FetchSite, so their
  // absence must not refuse it.
  const DoorRequest page{.Method = "GET", .Path = "/", .Host = "127.0.0.1:4242", .SecretQuery = secret};
  const DoorRequest change{.Method = "POST",
                           .Path = "/change",
                           .Host = "localhost:4242",
                           .Origin = "http://localhost:4242",
                           .FetchSite = "same-origin",
                           .SecretHeader = secret};
  // Takes the request by value, so an edit changes a copy and the two patterns stay whole for the
  // cases after it.
  const auto with = [](DoorRequest request, auto edit) {
    edit(request);
    return request;
  };
  const struct {
    const char* what;
    DoorRequest request;
    std::string refused;
  } cases[] = {
      {"the page's first load", page, ""},
      {"a change from the page", change, ""},
      {"a picture",
       with(change, [](DoorRequest& r) { r.Method = "GET", r.Path = "/picture/1", r.Origin = {}; }), ""},
      {"typed in the address bar", with(page, [](DoorRequest& r) { r.FetchSite = "none"; }), ""},
      {"a rebound name", with(page, [](DoorRequest& r) { r.Host = "evil.example:4242"; }),
       "not addressed to this server"},
      {"an empty Host", with(page, [](DoorRequest& r) { r.Host = ""; }), "not addressed to this server"},
      {"no Host", with(page, [](DoorRequest& r) { r.Host = {}; }), "not addressed to this server"},
      {"an octal address", with(page, [](DoorRequest& r) { r.Host = "0177.0.0.1:4242"; }),
       "not addressed to this server"},
      {"a name that starts like it",
       with(page, [](DoorRequest& r) { r.Host = "127.0.0.1.evil.example:4242"; }),
       "not addressed to this server"},
      {"another port", with(page, [](DoorRequest& r) { r.Host = "127.0.0.1:4243"; }),
       "not addressed to this server"},
      {"no port", with(page, [](DoorRequest& r) { r.Host = "127.0.0.1"; }), "not addressed to this server"},
      {"no secret", with(page, [](DoorRequest& r) { r.SecretQuery = {}; }), "without this run's secret"},
      {"a wrong secret", with(page, [&wrong](DoorRequest& r) { r.SecretQuery = wrong; }),
       "without this run's secret"},
      {"a shorter secret", with(page, [&secret](DoorRequest& r) { r.SecretQuery = secret.substr(1); }),
       "without this run's secret"},
      // Past the first load, the query is not looked at: only the header.
      {"a change with the secret in its query",
       with(change, [&secret](DoorRequest& r) { r.SecretHeader = {}, r.SecretQuery = secret; }),
       "without this run's secret"},
      {"a foreign origin", with(change, [](DoorRequest& r) { r.Origin = "http://evil.example"; }),
       "from another origin"},
      {"Origin: null", with(change, [](DoorRequest& r) { r.Origin = "null"; }), "from another origin"},
      {"the other name's origin", with(change, [](DoorRequest& r) { r.Origin = "http://127.0.0.1:4242"; }),
       "from another origin"},
      {"cross-site", with(change, [](DoorRequest& r) { r.FetchSite = "cross-site"; }), "from another site"},
      {"same-site", with(change, [](DoorRequest& r) { r.FetchSite = "same-site"; }), "from another site"},
      {"OPTIONS", with(change, [](DoorRequest& r) { r.Method = "OPTIONS"; }), "method not allowed"},
      {"PUT", with(change, [](DoorRequest& r) { r.Method = "PUT"; }), "method not allowed"},
      {"a WebSocket", with(page, [](DoorRequest& r) { r.Upgrade = "websocket"; }), "no upgrades"},
  };
  for (const auto& c : cases) {
    const DoorRefusal refusal = doorRefusal(c.request, 4242, secret);
    EXPECT_EQ(refusal.Reason, c.refused) << c.what;
    // The status follows from the expected reason: 0 when let in, 405 for a method, 403 for
    // everything else. A new reason with another status needs its own branch here.
    EXPECT_EQ(refusal.Status, c.refused.empty()                   ? 0
                              : c.refused == "method not allowed" ? 405
                                                                  : 403)
        << c.what;
  }
}

TEST(Door, SecretsCompareWhole) {
  EXPECT_TRUE(sameSecret("abc", "abc"));
  EXPECT_FALSE(sameSecret("abc", "abd"));
  // A prefix of the secret must fail, as must the empty string below, where a loop over the
  // shorter length would compare nothing and find no difference.
  EXPECT_FALSE(sameSecret("abc", "ab"));
  EXPECT_FALSE(sameSecret("", "a"));
}

}  // namespace
}  // namespace vg
