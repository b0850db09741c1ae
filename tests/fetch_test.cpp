#include "fetch.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "web_support.h"

namespace vg {
namespace {

using std::chrono::milliseconds;
using test::Reply;
using test::TestServer;

// A client that trusts the test authority and records its waits instead of
// sleeping.
struct Client {
  explicit Client(milliseconds timeout = std::chrono::seconds(25)) {
    WebClientSettings settings;
    settings.Timeout = timeout;
    settings.CertificateAuthorities = test::testAuthorityFile();
    client = std::make_unique<WebClient>(std::move(settings),
                                         [this](milliseconds duration) { waits.push_back(duration); });
  }
  WebClient* operator->() { return client.get(); }
  std::vector<milliseconds> waits;
  std::unique_ptr<WebClient> client;
};

// The program's name and, as Wikimedia asks of every client, where its
// makers are found.
const std::string agent =
    "VinegridImages/1.0 (standalone Rallymind helper) https://github.com/vinegrid/vinegrid-converter";

TEST(WebClient, SendsItsHeadersAgainAfterARedirectToAnotherHost) {
  TestServer first, second;
  first.reply("/start", test::redirectTo(second.url("localhost") + "/end?x=1"));
  second.reply("/end", Reply{200, R"({"ok": true})"});
  Client client;
  const auto answer = client->getJSON(first.url() + "/start");
  ASSERT_TRUE(answer) << answer.error().Reason;
  EXPECT_EQ((**answer)["ok"], true);
  for (const auto& request : {first.requests().at(0), second.requests().at(0)}) {
    EXPECT_EQ(request.header("user-agent"), agent);
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_FALSE(request.has("cookie"));
  }
  EXPECT_EQ(second.requests().at(0).Target, "/end?x=1");

  const auto bytes = client->download(first.url() + "/start?width=800?again");
  ASSERT_TRUE(bytes) << bytes.error().Reason;
  EXPECT_EQ(*bytes, R"({"ok": true})");
  const auto download = first.requests().at(1);
  EXPECT_EQ(download.Target, "/start");  // cut at the first "?"
  EXPECT_EQ(download.header("user-agent"), agent);
  EXPECT_FALSE(download.has("accept"));
  EXPECT_FALSE(second.requests().at(1).has("accept"));
}

TEST(WebClient, KeepsTheConnectionBetweenRequests) {
  TestServer server;
  server.reply("/a", Reply{200, "{}"});
  Client client;
  ASSERT_TRUE(client->getJSON(server.url() + "/a"));
  ASSERT_TRUE(client->download(server.url() + "/a"));
  ASSERT_TRUE(client->getJSON(server.url() + "/a"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].ClientPort, requests[1].ClientPort);
  EXPECT_EQ(requests[1].ClientPort, requests[2].ClientPort);
}

TEST(WebClient, RefusedAnswersAndCutBodiesKeepTheConnection) {
  TestServer server;
  server.reply("/missing", Reply{404, std::string(20000, 'n'), "text/html"});
  server.replies("/busy", {Reply{429, "slow down"}, Reply{200, "{}"}});
  server.reply("/broken", Reply{500, std::string(60000, 'e'), "text/html"});
  server.reply("/long.jpg", Reply{200, std::string(largestPictureBody + 1000, 'p'), "image/jpeg"});
  server.reply("/long", Reply{200, R"({"p":")" + std::string(largestJSONBody, 'x') + R"("})"});
  server.reply("/huge", Reply{404, std::string(1 << 20, 'h'), "text/html"});
  server.reply("/ok", Reply{200, "{}"});
  Client client;
  EXPECT_EQ(client->getJSON(server.url() + "/missing").error().Reason, "http 404");
  EXPECT_EQ(client->download(server.url() + "/missing").error().Reason, "http 404");
  EXPECT_TRUE(client->getJSON(server.url() + "/busy"));
  EXPECT_EQ(client.waits.size(), 1u);
  EXPECT_EQ(client->download(server.url() + "/broken").error().Reason, "http 500");
  EXPECT_EQ(client->download(server.url() + "/long.jpg")->size(), largestPictureBody);
  EXPECT_FALSE(client->getJSON(server.url() + "/long"));
  EXPECT_TRUE(client->getJSON(server.url() + "/ok"));
  // A refused body too long to read through is cut, and its connection
  // with it; the next request opens a new one.
  EXPECT_EQ(client->download(server.url() + "/huge").error().Reason, "http 404");
  EXPECT_TRUE(client->getJSON(server.url() + "/ok"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 10u);
  for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(requests[i].ClientPort, requests[0].ClientPort) << i;
  EXPECT_NE(requests[9].ClientPort, requests[0].ClientPort);
}

TEST(WebClient, UrlsAreSentEncodedWhereTheyMustBe) {
  TestServer server;
  server.reply("/files/Eiffel%20Tower%C3%A9.jpg", Reply{200, "picture", "image/jpeg"});
  Client client;
  const auto bytes = client->download(server.url() + "/files/Eiffel Tower\xC3\xA9.jpg");
  ASSERT_TRUE(bytes) << bytes.error().Reason;
  EXPECT_EQ(*bytes, "picture");
}

TEST(WebClient, JsonRequestsRefusedWith429AreRepeatedAfterAWait) {
  TestServer server;
  server.replies("/busy", {Reply{429, "slow down"}, Reply{429, "slow down"}, Reply{200, R"({"n": 3})"}});
  Client client;
  const auto answer = client->getJSON(server.url() + "/busy");
  ASSERT_TRUE(answer) << answer.error().Reason;
  EXPECT_EQ((**answer)["n"], 3);
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(client.waits, std::vector<milliseconds>(2, std::chrono::seconds(3)));

  server.reply("/always", Reply{429, "no"});
  Client patient;
  const auto refused = patient->getJSON(server.url() + "/always");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Reason, "http 429");
  EXPECT_EQ(refused.error().Status, 429);
  EXPECT_EQ(patient.waits.size(), static_cast<std::size_t>(repeatsAfter429));
  EXPECT_EQ(server.requests().size(), 3u + repeatsAfter429 + 1);

  Client downloader;
  const auto notRepeated = downloader->download(server.url() + "/always");
  ASSERT_FALSE(notRepeated);
  EXPECT_EQ(notRepeated.error().Reason, "http 429");
  EXPECT_TRUE(downloader.waits.empty());
  EXPECT_EQ(server.requests().size(), 3u + repeatsAfter429 + 2);
}

TEST(WebClient, OnlyStatus200IsAccepted) {
  TestServer server;
  Client client;
  for (const int status : {201, 204, 404, 500, 304}) {
    const std::string path = "/status" + std::to_string(status);
    server.reply(path, Reply{status, status == 204 || status == 304 ? "" : "{}"});
    const auto json = client->getJSON(server.url() + path);
    ASSERT_FALSE(json) << status;
    EXPECT_EQ(json.error().Reason, "http " + std::to_string(status));
    const auto bytes = client->download(server.url() + path);
    ASSERT_FALSE(bytes) << status;
    EXPECT_EQ(bytes.error().Reason, "http " + std::to_string(status));
  }
}

TEST(WebClient, BodiesAreCutAtTheirLimitsSilently) {
  TestServer server;
  Client client;
  // {"p":"xxxx…"} of exactly 4 MiB is read whole; with trailing white space
  // beyond the limit it still parses; one more character inside does not.
  const std::string exact = R"({"p":")" + std::string(largestJSONBody - 8, 'x') + R"("})";
  ASSERT_EQ(exact.size(), largestJSONBody);
  server.reply("/exact", Reply{200, exact});
  server.reply("/spaces", Reply{200, exact + std::string(1000, ' ')});
  server.reply("/over", Reply{200, R"({"p":")" + std::string(largestJSONBody - 7, 'x') + R"("})"});
  EXPECT_TRUE(client->getJSON(server.url() + "/exact"));
  EXPECT_TRUE(client->getJSON(server.url() + "/spaces"));
  EXPECT_FALSE(client->getJSON(server.url() + "/over"));

  std::string picture(largestPictureBody + 1, 'p');
  picture[largestPictureBody - 1] = 'q';
  server.reply("/picture.jpg", Reply{200, picture, "image/jpeg"});
  const auto bytes = client->download(server.url() + "/picture.jpg");
  ASSERT_TRUE(bytes) << bytes.error().Reason;
  EXPECT_EQ(bytes->size(), largestPictureBody);
  EXPECT_EQ(bytes->back(), 'q');
}

TEST(WebClient, RedirectsAreBounded) {
  TestServer server;
  for (int hop = 0; hop < 11; ++hop) {
    server.reply("/hop" + std::to_string(hop),
                 test::redirectTo("/hop" + std::to_string(hop + 1), 301 + hop % 2));
  }
  server.reply("/hop11", Reply{200, "{}"});
  server.reply("/loop", test::redirectTo("/loop", 307));
  server.reply("/ftp", test::redirectTo("ftp://127.0.0.1/file.jpg"));
  server.reply("/file", test::redirectTo("file:///etc/passwd", 308));
  Client client;
  EXPECT_TRUE(client->getJSON(server.url() + "/hop1"));   // ten redirects
  EXPECT_FALSE(client->getJSON(server.url() + "/hop0"));  // eleven
  EXPECT_FALSE(client->getJSON(server.url() + "/loop"));
  EXPECT_FALSE(client->download(server.url() + "/ftp"));
  EXPECT_FALSE(client->download(server.url() + "/file"));
  EXPECT_FALSE(client->download("file:///etc/passwd"));
  EXPECT_FALSE(client->getJSON("not a url"));
}

TEST(WebClient, TransportFailuresAreErrors) {
  TestServer server;
  TestServer stranger(TestServer::Kind::HttpsUnknownAuthority);
  server.reply("/slow", Reply{200, "{}", "application/json", {}, milliseconds(1500)});
  server.reply("/cut", Reply{200, std::string(100000, 'x'), "image/jpeg", {}, {}, true});
  stranger.reply("/a", Reply{200, "{}"});
  Client client(milliseconds(300));

  const auto start = std::chrono::steady_clock::now();
  const auto slow = client->getJSON(server.url() + "/slow");
  EXPECT_FALSE(slow);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1200));

  const auto cut = client->download(server.url() + "/cut");
  EXPECT_FALSE(cut);
  const auto untrusted = client->getJSON(stranger.url() + "/a");
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error().Status, 0);
  EXPECT_EQ(untrusted.error().Network, NetworkTrouble::Untrusted);
  EXPECT_EQ(networkReason(untrusted.error()),
            stranger.url().substr(8) + " showed a certificate this computer does not trust");
  EXPECT_EQ(stranger.requests().size(), 0u);  // nothing was asked of it
}

TEST(WebClient, FailuresSayWhetherTheNetworkOrTheServiceSpoke) {
  TestServer server;
  server.reply("/busy", Reply{503, "<html>busy</html>", "text/html"});
  server.reply("/portal", Reply{200, "<html>Sign in</html>", "text/html"});
  server.reply("/not-found", Reply{404, "Not Found", "text/plain"});
  server.reply("/blocked", Reply{403, "<html><h1>Blocked</h1></html>", "text/html"});
  server.reply("/forbidden", Reply{403, R"({"error": "forbidden"})"});
  server.reply("/unauthorized", Reply{401, "Sign in first", "text/plain"});
  server.reply("/censored", Reply{451, "<html>Unavailable</html>", "text/html"});
  server.reply("/sign-in", Reply{511, R"({"portal": "https://wifi.example"})"});
  server.reply("/proxy", Reply{407, "{}"});
  server.reply("/teapot.jpg", Reply{418, "<html>short and stout</html>", "text/html"});
  server.reply("/picture.jpg", Reply{200, "\n <!DOCTYPE html><title>Blocked</title>", "image/jpeg"});
  server.reply("/picture.png", Reply{200, std::string(5000, 'p'), "text/plain"});
  server.reply("/slow-down", Reply{429, "{}"});
  Client client;
  const std::string host = server.url().substr(8);
  const std::string page = host + " sent a page that is not the service's answer";
  const struct {
    std::string path;
    bool json;
    bool network;
    bool signIn;
    std::string reason;
  } cases[] = {
      {"/missing", true, false, false, host + ": http 404"},
      {"/not-found", true, false, false, host + ": http 404"},  // a 404 says "no such thing" in any body
      {"/busy", true, true, false, host + " had a server error (http 503)"},
      {"/portal", true, true, true, page},
      {"/blocked", true, true, true, page + " (http 403)"},
      {"/forbidden", true, false, false, host + ": http 403"},  // the service's own refusal
      {"/unauthorized", true, true, true, page + " (http 401)"},
      {"/censored", true, true, true, page + " (http 451)"},
      {"/sign-in", true, true, true, page + " (http 511: the network wants a sign-in)"},
      {"/proxy", true, true, true,
       "the proxy refused to pass the request on to " + host + " (http 407: it wants a sign-in)"},
      // Pictures: a refusal of access or a page in place of the picture.
      {"/missing", false, false, false, host + ": http 404"},
      {"/teapot.jpg", false, false, false, host + ": http 418"},
      {"/blocked", false, true, true, page + " (http 403)"},
      {"/picture.jpg", false, true, true, page},
      {"/picture.png", false, true, true, page},
      // Last: a lasting 429 rests the host.
      {"/slow-down", true, true, false, host + " asked to slow down (http 429)"},
  };
  for (const auto& c : cases) {
    const auto error = c.json ? client->getJSON(server.url() + c.path).error()
                              : client->download(server.url() + c.path).error();
    EXPECT_EQ(isNetworkFailure(error), c.network) << c.path;
    EXPECT_EQ(wantsSignIn(error), c.signIn) << c.path;
    EXPECT_EQ(networkReason(error), c.reason);
    EXPECT_EQ(client->rests(server.url()), c.path == "/slow-down") << c.path;
  }
  // A bad address is no failure of the network.
  EXPECT_FALSE(isNetworkFailure(client->getJSON("offline:/api").error()));
}

TEST(WebClient, RevocationIsCheckedAsFarAsItsServersCanBeReached) {
  // Schannel's check fails behind proxies that keep its revocation servers
  // away unless it is told to do its best; Wine's and OpenSSL's checks
  // cannot show the difference, so the setting itself is checked.
  EXPECT_NE(tlsOptionBits() & CURLSSLOPT_REVOKE_BEST_EFFORT, 0);
  EXPECT_EQ(tlsOptionBits() & CURLSSLOPT_NO_REVOKE, 0);
}

TEST(WebClient, AHostWithoutAnswerRestsForItsCoolDown) {
  test::SilentHost silent;
  const std::string refused = test::refusedAddress();
  // Short limits in place of the real ones; the real connect limit is well
  // under the 25 seconds of an exchange.
  WebClientSettings settings;
  EXPECT_LE(settings.ConnectTimeout * 3, settings.Timeout);
  settings.ConnectTimeout = milliseconds(400);
  settings.CoolDown = milliseconds(1000);
  settings.CertificateAuthorities = test::testAuthorityFile();
  WebClient quick(settings);

  for (const std::string& host : {silent.url(), refused}) {
    const auto start = std::chrono::steady_clock::now();
    const auto first = quick.getJSON(host + "/a");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().Network, NetworkTrouble::NoAnswer) << host;
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000)) << host;
    EXPECT_TRUE(quick.rests(host + "/other")) << host;
    // Asked again, on any path and by either operation: the same failure
    // at once, without a connection.
    const auto again = std::chrono::steady_clock::now();
    const auto second = quick.download(host + "/b.jpg");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().Reason, first.error().Reason);
    EXPECT_LT(std::chrono::steady_clock::now() - again, milliseconds(100)) << host;
  }
  EXPECT_EQ(silent.listener.connections(), 1u);
  // Once rested, the host is asked again.
  std::this_thread::sleep_for(settings.CoolDown + milliseconds(100));
  EXPECT_FALSE(quick.rests(silent.url()));
  EXPECT_FALSE(quick.getJSON(silent.url() + "/a"));
  EXPECT_EQ(silent.listener.connections(), 2u);
}

TEST(WebClient, AStallOrADropOnAWorkingConnectionFailsThatExchangeAlone) {
  TestServer server;
  server.reply("/slow", Reply{200, "{}", "application/json", {}, milliseconds(2500)});
  server.reply("/ok", Reply{200, "{}"});
  Client client(milliseconds(1000));
  const auto slow = client->getJSON(server.url() + "/slow");
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().Network, NetworkTrouble::BrokenOff);
  EXPECT_EQ(networkReason(slow.error()), server.url().substr(8) + " did not answer in time");
  EXPECT_FALSE(client->rests(server.url()));
  EXPECT_TRUE(client->getJSON(server.url() + "/ok"));
  // Two silences in a row: a host that takes requests and serves none.
  EXPECT_FALSE(client->getJSON(server.url() + "/slow"));
  EXPECT_FALSE(client->rests(server.url()));
  EXPECT_FALSE(client->download(server.url() + "/slow"));
  EXPECT_TRUE(client->rests(server.url()));

  // A connection closed without an answer. (The client goes before the
  // front, which waits for the connections it relays to end.)
  TestServer plain(TestServer::Kind::Http);
  plain.reply("/ok", Reply{200, "{}"});
  test::DroppingFront front(plain);
  Client another;
  const auto dropped = another->getJSON(front.url() + "/ok");
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().Network, NetworkTrouble::BrokenOff);
  EXPECT_EQ(networkReason(dropped.error()), "the connection to " + front.url().substr(7) + " broke off");
  EXPECT_FALSE(another->rests(front.url()));
  EXPECT_TRUE(another->getJSON(front.url() + "/ok"));
  EXPECT_EQ(plain.requests().size(), 1u);
}

TEST(WebClient, ALasting429RestsTheHostAndRetryAfterSetsTheWaits) {
  using std::chrono::seconds;
  TestServer server;
  const auto retryAfter = [](std::string value) {
    return Reply{429, "{}", "application/json", {{"Retry-After", std::move(value)}}};
  };
  server.replies("/two", {retryAfter("2"), retryAfter("2"), Reply{200, "{}"}});
  Client client;
  EXPECT_TRUE(client->getJSON(server.url() + "/two"));
  EXPECT_EQ(client.waits, (std::vector<milliseconds>{seconds(2), seconds(2)}));

  // The waits of one request stay within longestWaitFor429; beyond it the
  // host rests, and a later request goes nowhere.
  const struct {
    std::string retryAfter;
    std::vector<milliseconds> waits;
  } cases[] = {
      {"", std::vector<milliseconds>(repeatsAfter429, waitAfter429)},
      {"1", std::vector<milliseconds>(repeatsAfter429, seconds(1))},
      {"5", {seconds(5), seconds(5)}},
      {"0", std::vector<milliseconds>(repeatsAfter429, waitAfter429)},
      {"3600", {}},
      {"soon", std::vector<milliseconds>(repeatsAfter429, waitAfter429)},
  };
  for (const auto& c : cases) {
    TestServer busy;
    busy.reply("/always", c.retryAfter.empty() ? Reply{429, "{}"} : retryAfter(c.retryAfter));
    Client patient;
    const auto refused = patient->getJSON(busy.url() + "/always");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Status, 429);
    EXPECT_EQ(patient.waits, c.waits) << c.retryAfter;
    EXPECT_TRUE(patient->rests(busy.url())) << c.retryAfter;
    EXPECT_FALSE(patient->download(busy.url() + "/other.jpg"));
    EXPECT_EQ(busy.requests().size(), c.waits.size() + 1) << c.retryAfter;
  }

  // A date: the wait is the time until then.
  TestServer dated;
  char date[64];
  const std::time_t then = std::time(nullptr) + 6;
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&then));
  dated.replies("/later", {retryAfter(date), Reply{200, "{}"}});
  Client waiting;
  EXPECT_TRUE(waiting->getJSON(dated.url() + "/later"));
  ASSERT_EQ(waiting.waits.size(), 1u);
  EXPECT_GE(waiting.waits[0], seconds(4));
  EXPECT_LE(waiting.waits[0], seconds(6));
}

TEST(WebClient, APicturesOne429FailsThatPictureAlone) {
  // Picture hosts refuse single files under load: the next picture is
  // asked for at once. The host rests when its refusals last (one more
  // than a JSON request's repeats) or when it asks to, for as long as it
  // asks.
  TestServer pictures;
  pictures.reply("/refused.jpg", Reply{429, "slow down", "text/plain"});
  pictures.reply("/photo.jpg", Reply{200, "picture", "image/jpeg"});
  Client downloader;
  EXPECT_EQ(downloader->download(pictures.url() + "/refused.jpg").error().Status, 429);
  EXPECT_TRUE(downloader->download(pictures.url() + "/photo.jpg"));  // the count starts again
  for (int refused = 1; refused <= repeatsAfter429; ++refused) {
    EXPECT_EQ(downloader->download(pictures.url() + "/refused.jpg").error().Status, 429);
    EXPECT_FALSE(downloader->rests(pictures.url())) << refused;
  }
  EXPECT_FALSE(downloader->download(pictures.url() + "/refused.jpg"));
  EXPECT_TRUE(downloader->rests(pictures.url()));
  const std::size_t sent = pictures.requests().size();
  EXPECT_EQ(downloader->download(pictures.url() + "/photo.jpg").error().Status, 429);
  EXPECT_EQ(pictures.requests().size(), sent);  // rested: nothing went out
  EXPECT_TRUE(downloader.waits.empty());

  TestServer asking;
  asking.reply("/a.jpg", Reply{429, "", "text/plain", {{"Retry-After", "1"}}});
  asking.reply("/b.jpg", Reply{200, "picture", "image/jpeg"});
  Client told;
  EXPECT_EQ(told->download(asking.url() + "/a.jpg").error().Status, 429);
  EXPECT_TRUE(told->rests(asking.url()));
  std::this_thread::sleep_for(milliseconds(1100));
  EXPECT_TRUE(told->download(asking.url() + "/b.jpg"));
}

TEST(WebClient, JsonMustBeOneObjectOrNull) {
  TestServer server;
  Client client;
  // A body that is not one object or null is a failure: a web page (a text
  // type or markup first) stands in for the service, which is the
  // network's trouble; anything else is the service's broken answer.
  const struct {
    std::string body;
    bool accepted;
    bool object;
    bool page = false;
    std::string type = "application/json";
  } cases[] = {
      {R"({"a": [1, {"b": null}]})", true, true},
      {"null", true, false},
      {" \n{} \t", true, true},
      {R"({"nul": "a\u0000b"})", true, true},
      {"", false, false},
      {"[1, 2]", false, false},
      {R"("text")", false, false},
      {"42", false, false},
      {"{} {}", false, false},
      {R"({"a": )", false, false},
      {"{\"bad\": \"\xFF\xFE\"}", false, false},
      {std::string(100000, '[') + std::string(100000, ']'), false, false},
      {R"({"title": "Opal"} x)", false, false},
      {"\n <!DOCTYPE html><title>Sign in</title>", false, false, true},
      {"Sign in to continue", false, false, true, "text/plain; charset=utf-8"},
      {R"({"title": "Opal"})", true, true, false, "text/html"},  // a valid answer under any type
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string path = "/json" + std::to_string(index++);
    server.reply(path, Reply{200, c.body, c.type});
    const auto answer = client->getJSON(server.url() + path);
    EXPECT_EQ(answer.has_value(), c.accepted) << c.body.substr(0, 40);
    if (answer) {
      EXPECT_EQ(answer->has_value(), c.object) << c.body.substr(0, 40);
    } else {
      EXPECT_EQ(isNetworkFailure(answer.error()), c.page) << c.body.substr(0, 40);
    }
  }
  // Deeply nested objects parse and are let go without exhausting the stack.
  std::string nested;
  for (int depth = 0; depth < 100000; ++depth) nested += R"({"a":)";
  nested += '1';
  nested.append(100000, '}');
  server.reply("/nested", Reply{200, nested});
  EXPECT_TRUE(client->getJSON(server.url() + "/nested"));
}

}  // namespace
}  // namespace vg
