// Real HTTP and HTTPS servers on 127.0.0.1 for tests of the web client and
// the image sources, with certificates from a test authority made at test
// time, canned replies per path and a log of every request received.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "context.h"
#include "photo.h"
#include "sources.h"

namespace vg::test {

struct Reply {
  int Status = 200;
  std::string Body;
  std::string ContentType = "application/json";
  std::vector<std::pair<std::string, std::string>> Headers;
  std::chrono::milliseconds Delay{0};  // waits this long before answering
  bool CutHalfway = false;             // announces the whole body, sends half, hangs up
};

// A reply redirecting to `location`.
Reply redirectTo(const std::string& location, int status = 302);

struct LoggedRequest {
  std::string Target;                               // path and query exactly as sent
  std::string Path;                                 // the target before "?"
  std::string Query;                                // the target from "?" on, or empty
  std::multimap<std::string, std::string> Headers;  // names in lower case
  std::chrono::steady_clock::time_point Time;
  std::size_t BodyBytes = 0;  // the size of the body answered
  int ClientPort = 0;         // the same for requests over one kept connection
  bool has(const std::string& name) const { return Headers.count(name) != 0; }
  std::string header(const std::string& name) const;
};

class TestServer {
 public:
  enum class Kind {
    Http,
    Https,                  // a certificate the test authority signed
    HttpsUnknownAuthority,  // a certificate of an authority nobody trusts
  };
  // `idleLimit` is how long a kept connection may wait for its next request
  // before the server closes it (the server's stop waits as long for a
  // client that still holds one open).
  explicit TestServer(Kind kind = Kind::Https, std::chrono::seconds idleLimit = std::chrono::seconds(5));
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // "https://127.0.0.1:PORT" (or http); `host` may name "localhost" instead.
  // Under Windows the default is "localhost": its certificate checks refuse
  // an address as the name of a host.
  std::string url(const std::string& host = defaultHost) const;
#ifdef _WIN32
  static constexpr const char* defaultHost = "localhost";
#else
  static constexpr const char* defaultHost = "127.0.0.1";
#endif
  // Answers requests for `path` (any query) with `reply`, every time. A
  // `path` with a query answers only requests for exactly that target, and
  // comes before a reply for its path alone.
  void reply(const std::string& path, Reply reply);
  // Answers requests for `path` with `replies` in turn, the last one again
  // and again once the others are used.
  void replies(const std::string& path, std::vector<Reply> replies);
  // Answers requests whose path begins with `prefix`, and that have no
  // reply for their whole target, with what `make` gives for each.
  void answer(const std::string& prefix, std::function<Reply(const LoggedRequest&)> make);
  // Answers every request that has no reply of its own with `reply`
  // (404 "{}" until this is set).
  void replyToAll(Reply reply);
  // Answers requests for `path` with the file of the recorded responses.
  void replyWithFixture(const std::string& path, const std::string& fixture);
  // Every request so far, oldest first.
  std::vector<LoggedRequest> requests() const;
  // How many connections the requests so far arrived on.
  std::size_t connections() const;
  // Plays a server `roundTrip` away: every answer waits one round trip, and
  // the first on each connection two more (the TCP and TLS handshakes).
  void simulateDistance(std::chrono::milliseconds roundTrip);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A TCP listener on 127.0.0.1 that hands each connection to `serve` on a
// thread of its own; the connections are shut when it goes.
class Listener {
 public:
  using Serve = std::function<void(std::intptr_t socket)>;
  explicit Listener(Serve serve);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int port() const { return port_; }
  // How many connections it has accepted.
  std::size_t connections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// A host whose packets go nowhere: connections are accepted, and nothing is
// ever sent back, so a TLS handshake never ends.
struct SilentHost {
  SilentHost();
  std::string url() const;
  Listener listener;
};

// "https://HOST:PORT" for a port of 127.0.0.1 where nothing listens: every
// connection is refused at once.
std::string refusedAddress();

// A small HTTP proxy that tunnels CONNECT requests: to the port `routes`
// names for the requested "host:port", else to the host and port asked
// for. It records every CONNECT target. With `refusal` (a status such as
// 407), it refuses every CONNECT with that status instead.
class ConnectProxy {
 public:
  explicit ConnectProxy(std::map<std::string, int> routes = {}, int refusal = 0);
  std::string url() const;  // "http://127.0.0.1:PORT"
  std::vector<std::string> targets() const;

 private:
  void serve(std::intptr_t socket);
  std::map<std::string, int> routes_;
  int refusal_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  Listener listener_;
};

// A plain HTTP front for `server` (a TestServer of Kind::Http): its first
// connection is closed as soon as a request has come, without an answer;
// every later one is relayed to the server.
class DroppingFront {
 public:
  explicit DroppingFront(const TestServer& server);
  std::string url() const;  // "http://127.0.0.1:PORT"

 private:
  void serve(std::intptr_t socket);
  int serverPort_ = 0;
  std::mutex mutex_;
  bool dropped_ = false;
  Listener listener_;
};

// The image services played by one local HTTPS server (every path without
// a reply answers 404), a client that trusts it, and a record of the
// search's pauses instead of real sleeps.
struct LocalServices {
  explicit LocalServices(std::chrono::seconds idleLimit = std::chrono::seconds(5));
  Services services() { return {client, addresses}; }
  RunContext context();
  TestServer server;
  std::vector<std::chrono::milliseconds> pauses;
  // How a client that trusts the server is set up: for a run's own client.
  WebClientSettings web;
  WebClient client;
  ServiceAddresses addresses;
};

// One whole run of the program, as a user makes it: `arguments`, the
// answers typed on the console, no dialogs, a web client set up as `web`
// asking the services at `addresses`, and every pause recorded (then
// handed to `onPause`, when given) instead of slept.
struct ProgramRun {
  int ExitCode = -1;
  std::string Transcript;
  std::string UnreadAnswers;  // what the run left unread of the answers
  std::vector<std::chrono::milliseconds> Pauses;

  // How many pauses lasted `duration`.
  std::size_t pausesOf(std::chrono::milliseconds duration) const;
  // Every pause, summed.
  std::chrono::milliseconds slept() const;
};
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& answers,
                      const WebClientSettings& web, const ServiceAddresses& addresses,
                      const std::function<void(std::chrono::milliseconds)>& onPause = {});
// The same with the local services.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& answers,
                      LocalServices& services);

// The target (path and query) of the program's Commons search for
// `phrase`, as the services' server sees it.
std::string commonsSearchTarget(const std::string& phrase);

// The certificate file of the test authority, for the client to trust.
std::string testAuthorityFile();

// The content of a recorded response in tests/fixtures/api.
std::string fixture(const std::string& name);

// A Commons search's answer holding the files at `urls`, each 800 × 600,
// titled "File:Widget N.jpg".
std::string commonsAnswer(const std::vector<std::string>& urls);

// An Openverse result of `url`, by Sam Roe under CC BY 2.0, 2000 × 1500.
nlohmann::json openverseResult(const std::string& url);

// A Wikidata item with what a test gives it, in the shape of the recorded
// wbgetentities answers (tests/fixtures/api/wikidata).
struct TestItem {
  std::string Id;
  std::map<std::string, std::string> Labels;                     // language → label
  std::vector<std::string> Kinds = {};                           // what it is an instance of (P31)
  std::vector<std::pair<std::string, std::string>> Images = {};  // its images (P18): file, rank
  std::map<std::string, std::string> Files = {};                 // P41, P242 … → one file
  std::map<std::string, std::string> Sitelinks = {};             // "nlwiki" → article title
};

// The item as wbgetentities gives it.
nlohmann::json itemEntity(const TestItem& item);

// A wbsearchentities answer whose matches are `items`, in order, each by
// its label in `language` (else its first label).
std::string itemSearchAnswer(const std::vector<TestItem>& items, const std::string& language);

// A wbgetentities answer holding `items`.
std::string itemsAnswer(const std::vector<TestItem>& items);

// Wikidata and the look-ups of Commons files by title, played by `server`
// on "/w/api.php": items found by the words of their search (`searches`),
// every file asked for known, each at "/upload/NAME" a 640 × 480 photo;
// and articles whose summaries show a file. Other requests of the path
// are answered 404.
class ItemWorld {
 public:
  explicit ItemWorld(TestServer& server);
  // Where the server keeps the photo of the Commons file `file`.
  std::string pictureURL(const std::string& file) const;
  // The summary at `path` (as a Wikipedia serves it) shows `file`.
  void article(const std::string& path, const std::string& file);

  std::map<std::string, std::vector<TestItem>> searches;

 private:
  Reply answer(const LoggedRequest& request) const;
  TestServer& server_;
};

}  // namespace vg::test
