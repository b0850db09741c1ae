// Test servers over cpp-httplib.
#include "web_support.h"

#include <httplib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "image_support.h"
#include "run.h"
#include "support.h"
#include "url.h"

namespace fs = std::filesystem;

namespace vg::test {

namespace {

// All five fields are paths of files, since both the server and the client settings take file
// names.
struct Certificates {
  std::string authority;          // the trusted test authority
  std::string serverCertificate;  // signed by it, for 127.0.0.1 and localhost
  std::string serverKey;
  std::string strangerCertificate;  // signed by an authority nobody trusts
  std::string strangerKey;
};

// Builds the names and does not look whether the files exist.
Certificates certificatesIn(const std::filesystem::path& folder) {
  const auto file = [&](const char* name) { return (folder / name).string(); };
  return Certificates{file("authority.pem"), file("server.pem"), file("server.key"), file("stranger.pem"),
                      file("stranger.key")};
}

// The authorities and certificates that scripts/test-certificates.sh makes:
// those ctest made once for the whole run, or, for a test program started
// by hand, a set made for this process in a folder that lasts as long as
// the process.
const Certificates& certificates() {
  static const std::filesystem::path madeForTheRun(VINEGRID_TEST_CERTIFICATES);
  // One file stands for the whole set: where stranger.key exists, the other four are taken to
  // exist too.
  if (std::filesystem::exists(madeForTheRun / "stranger.key")) {
    static const Certificates fromRun = certificatesIn(madeForTheRun);
    return fromRun;
  }
  // Declared before the certificates below, so the folder exists by the time the script writes
  // into it.
  static const TempFolder folder;
  // Runs once, even when several threads ask at the same time. If it throws, the variable stays
  // unset and the next call tries again.
  static const Certificates made = [] {
#ifdef _WIN32
    // Wine's certificate check refuses some valid ECDSA signatures now and
    // then (CERT_TRUST_IS_NOT_SIGNATURE_VALID); RSA ones it checks soundly.
    const std::string key = "rsa";
#else
    const std::string key = "ec";
#endif
    const std::filesystem::path files = folder / "certificates";
    if (hostShell("bash " + shellQuoted(VINEGRID_CERTIFICATE_SCRIPT) + " " + shellQuoted(hostPath(files)) +
                  " " + key) != 0) {
      throw std::runtime_error("test certificates: openssl failed");
    }
    return certificatesIn(files);
  }();
  return made;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lowerASCII(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

Reply redirectTo(const std::string& location, int status) {
  Reply reply;
  reply.Status = status;
  reply.ContentType = "text/plain";
  reply.Body = "moved";
  reply.Headers = {{"Location", location}};
  return reply;
}

// Names were put into lower case when the request was logged, so ask for them that way. A missing
// header and an empty one both give an empty string.
std::string LoggedRequest::header(const std::string& name) const {
  const auto found = Headers.find(name);
  return found == Headers.end() ? std::string() : found->second;
}

// The mutex guards the members from log down, which tests and server threads share. Those above it
// are set up in the constructor, before a test can send anything, and can be read without it. The
// state lives on the heap because the request handler keeps a plain pointer to it.
struct TestServer::State {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool https = true;
  mutable std::mutex mutex;
  std::vector<LoggedRequest> log;
  std::map<std::string, std::vector<Reply>> replies;
  // How many replies each key has given so far, which is also the index of its next one.
  std::map<std::string, std::size_t> used;
  std::vector<std::pair<std::string, std::function<Reply(const LoggedRequest&)>>> makers;
  Reply fallback{404, "{}"};
  // Client ports stand in for connections: requests that share a connection come from the same
  // port.
  std::set<int> clientPorts;
  std::chrono::milliseconds roundTrip{0};
};

// Sets up the server, binds it, starts its thread and returns once it is running, so a test can
// send its first request straight away.
TestServer::TestServer(Kind kind, std::chrono::seconds idleLimit) : state_(std::make_unique<State>()) {
  if (kind == Kind::Http) {
    state_->https = false;
    state_->server = std::make_unique<httplib::Server>();
  } else {
    const Certificates& files = certificates();
    // For this kind the server shows a certificate that the test authority did not sign, so a
    // client that checks certificates has to turn it down.
    const bool stranger = kind == Kind::HttpsUnknownAuthority;
    state_->server = std::make_unique<httplib::SSLServer>(
        (stranger ? files.strangerCertificate : files.serverCertificate).c_str(),
        (stranger ? files.strangerKey : files.serverKey).c_str());
  }
  State* state = state_.get();
  // Answer at once (no Nagle delay on small writes) and keep connections
  // open as long as the client likes, as the real services do.
  state->server->set_tcp_nodelay(true);
  // cpp-httplib closes a connection after a set number of requests; this figure is high enough to
  // keep that limit out of a test's way.
  state->server->set_keep_alive_max_count(100000);
  state->server->set_keep_alive_timeout(idleLimit.count());
  // One handler takes each GET request: it logs it, picks a reply, waits as long as asked, and
  // then answers.
  state->server->Get(".*", [state](const httplib::Request& request, httplib::Response& response) {
    LoggedRequest logged;
    logged.Target = request.target;
    // "/w/api.php?action=query" is split into the path "/w/api.php" and the query "?action=query",
    // which keeps its question mark.
    const auto question = logged.Target.find('?');
    logged.Path = logged.Target.substr(0, question);
    logged.Query = question == std::string::npos ? std::string() : logged.Target.substr(question);
    for (const auto& [name, value] : request.headers) logged.Headers.emplace(lowerASCII(name), value);
    logged.Time = std::chrono::steady_clock::now();
    logged.ClientPort = request.remote_port;
    Reply reply;
    std::chrono::milliseconds distance{0};
    {
      // The lock covers logging and choosing but ends before the sleeps, so a slow reply does not
      // hold up other connections.
      std::lock_guard lock(state->mutex);
      state->log.push_back(logged);
      const bool newConnection = state->clientPorts.insert(logged.ClientPort).second;
      // With a round trip of 50 ms, the first request on a connection waits 150 ms and later ones
      // 50 ms, which makes reusing connections measurable.
      distance = state->roundTrip * (newConnection ? 3 : 1);
      // A reply for the whole target wins over one made for the path,
      // which wins over one for the path.
      auto found = state->replies.find(logged.Target);
      // The first prefix registered that fits wins, not the longest one.
      const auto maker =
          std::find_if(state->makers.begin(), state->makers.end(),
                       [&logged](const auto& made) { return logged.Path.starts_with(made.first); });
      if (found == state->replies.end() && maker != state->makers.end()) {
        // The maker runs while the mutex is held, so it must not call methods that lock it, such
        // as requests or reply; that would deadlock. Calling url is fine, as it takes no lock.
        reply = maker->second(logged);
      } else if (found == state->replies.end() &&
                 (found = state->replies.find(logged.Path)) == state->replies.end()) {
        reply = state->fallback;
      } else {
        std::size_t& used = state->used[found->first];
        // The last reply repeats: with two in the list, the calls get number 0, then 1, then 1
        // again.
        reply = found->second[std::min(used, found->second.size() - 1)];
        ++used;
      }
      // The log holds a copy of the request, so the size has to be set there. The lock has been
      // held since the push, so the last entry is still this one.
      state->log.back().BodyBytes = reply.Body.size();
    }
    if (distance.count() > 0) std::this_thread::sleep_for(distance);
    if (reply.Delay.count() > 0) std::this_thread::sleep_for(reply.Delay);
    response.status = reply.Status;
    for (const auto& [name, value] : reply.Headers) response.set_header(name, value);
    if (reply.CutHalfway) {
      // The provider runs after this handler has returned, so it keeps its own copy of the body.
      // The full length is announced but half is sent: of 1000 bytes the first call writes 500,
      // and the second, at offset 500, returns false, which ends the connection.
      const std::string body = reply.Body;
      response.set_content_provider(body.size(), reply.ContentType,
                                    [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset >= body.size() / 2) return false;  // hangs up halfway
                                      sink.write(body.data(), body.size() / 2);
                                      return true;
                                    });
    } else {
      response.set_content(reply.Body, reply.ContentType);
    }
  });
  // The system picks a free port, so servers in tests running side by side do not collide. Binding
  // before the thread starts makes the port known in time for url.
  state->port = state->server->bind_to_any_port("127.0.0.1");
  if (state->port <= 0) throw std::runtime_error("test server: cannot bind");
  state->thread = std::thread([state] { state->server->listen_after_bind(); });
  while (!state->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The thread is joined before the state is freed, because the handlers use the state through a
// plain pointer.
TestServer::~TestServer() {
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string TestServer::url(const std::string& host) const {
  return std::string(state_->https ? "https://" : "http://") + host + ":" + std::to_string(state_->port);
}

// A list of one reply repeats, so this answer holds for as many requests as come.
void TestServer::reply(const std::string& path, Reply reply) { replies(path, {std::move(reply)}); }

// The key may be a bare path or a whole target with its query. Setting it again starts the list
// from its first reply. The list must not be empty, since the choice falls back on its last
// element.
void TestServer::replies(const std::string& path, std::vector<Reply> replies) {
  std::lock_guard lock(state_->mutex);
  state_->replies[path] = std::move(replies);
  state_->used[path] = 0;
}

// Makers add up and are never replaced, so register a narrow prefix before a wider one. They are
// called on a server thread.
void TestServer::answer(const std::string& prefix, std::function<Reply(const LoggedRequest&)> make) {
  std::lock_guard lock(state_->mutex);
  state_->makers.emplace_back(prefix, std::move(make));
}

// Used where neither the target, a maker nor the path has an answer; until this is called, that is
// a 404 with an empty JSON object.
void TestServer::replyToAll(Reply reply) {
  std::lock_guard lock(state_->mutex);
  state_->fallback = std::move(reply);
}

void TestServer::replyWithFixture(const std::string& path, const std::string& name) {
  reply(path, Reply{200, fixture(name)});
}

// Returns a copy, so a test can go through it while the server goes on logging.
std::vector<LoggedRequest> TestServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

std::size_t TestServer::connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->clientPorts.size();
}

// Applies to requests that arrive from now on; one that is already waiting keeps its delay.
void TestServer::simulateDistance(std::chrono::milliseconds roundTrip) {
  std::lock_guard lock(state_->mutex);
  state_->roundTrip = roundTrip;
}

namespace {

#ifdef _WIN32
constexpr int shutBoth = SD_BOTH;
constexpr int shutSending = SD_SEND;
// Winsock has its own call for closing sockets and its own names for the ways of shutting them.
void closeSocket(socket_t socket) { ::closesocket(socket); }
#else
constexpr int shutBoth = SHUT_RDWR;
constexpr int shutSending = SHUT_WR;
void closeSocket(socket_t socket) { ::close(socket); }
#endif

// A socket bound to a free port of 127.0.0.1, and that port.
std::pair<socket_t, int> boundSocket() {
  const socket_t socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) throw std::runtime_error("test listener: no socket");
  // Zeroed, so the port is 0, which asks the system for a free one; getsockname then reads back
  // which one it gave. The caller owns the returned socket.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closeSocket(socket);
    throw std::runtime_error("test listener: cannot bind");
  }
  return {socket, ntohs(address.sin_port)};
}

bool sendAll(socket_t socket, const char* data, std::size_t size) {
  // send may take less than it was given, so the rest is offered again until nothing is left or
  // the other side is gone.
  while (size > 0) {
    const auto sent = ::send(socket, data, static_cast<int>(size), 0);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Copies what arrives on `from` to `to` until either side ends.
void relay(socket_t from, socket_t to) {
  char buffer[16384];
  for (;;) {
    const auto received = ::recv(from, buffer, sizeof buffer, 0);
    // Zero means that the sender has finished, and a negative result is an error. Leaving the loop
    // shuts just the sending side of `to`, which passes the end on while data can still flow the
    // other way.
    if (received <= 0 || !sendAll(to, buffer, static_cast<std::size_t>(received))) break;
  }
  ::shutdown(to, shutSending);
}

}  // namespace

// The mutex guards clients, servers and stopping. Sockets stay in clients after their handler has
// finished and are closed by the destructor.
struct Listener::State {
  socket_t socket = INVALID_SOCKET;
  std::thread acceptor;
  mutable std::mutex mutex;
  std::vector<socket_t> clients;
  std::vector<std::thread> servers;
  bool stopping = false;
};

Listener::Listener(Serve serve) : state_(std::make_unique<State>()) {
  std::tie(state_->socket, port_) = boundSocket();
  ::listen(state_->socket, 64);
  State* state = state_.get();
  // Each connection gets its own thread and its own copy of serve, so whatever serve refers to
  // must stand being used by several threads at once.
  state->acceptor = std::thread([state, serve = std::move(serve)] {
    for (;;) {
      const socket_t client = ::accept(state->socket, nullptr, nullptr);
      // Taken after accept returns, not around it; otherwise the destructor could not get the lock
      // while the acceptor waits for a client.
      std::lock_guard lock(state->mutex);
      if (client == INVALID_SOCKET || state->stopping) {
        // A client accepted after stopping was set is not in the list that the destructor goes
        // through, so it is closed here.
        if (client != INVALID_SOCKET) closeSocket(client);
        return;
      }
      state->clients.push_back(client);
      state->servers.emplace_back([serve, client] { serve(static_cast<std::intptr_t>(client)); });
    }
  });
}

// The order matters. Shutting the clients wakes handlers that wait in recv, and joining the
// acceptor ensures that no handlers are added while they are joined in turn. The client sockets
// are closed last, because a closed number could be given to a new socket while a handler still
// used the old one.
Listener::~Listener() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    for (const socket_t client : state_->clients) ::shutdown(client, shutBoth);
  }
  // Shutting the listening socket wakes the accept that waits on it.
  ::shutdown(state_->socket, shutBoth);
  closeSocket(state_->socket);
  state_->acceptor.join();
  for (std::thread& server : state_->servers) server.join();
  for (const socket_t client : state_->clients) closeSocket(client);
}

// Counts the connections accepted since the start, finished ones included.
std::size_t Listener::connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->clients.size();
}

SilentHost::SilentHost()
    : listener([](std::intptr_t socket) {
        // Reads what comes and answers nothing, until the listener shuts it.
        char buffer[4096];
        while (::recv(static_cast<socket_t>(socket), buffer, sizeof buffer, 0) > 0) {
        }
      }) {}

// The address says https, so a client opens the connection, sends its greeting and then waits for
// an answer that does not come.
std::string SilentHost::url() const {
  return std::string("https://") + TestServer::defaultHost + ":" + std::to_string(listener.port());
}

// Takes a free port and gives it back, which leaves an address where nobody listens. Here the
// connection itself fails, whereas SilentHost accepts it and stays quiet.
std::string refusedAddress() {
  const auto [socket, port] = boundSocket();
  closeSocket(socket);  // bound but never listening: refused
  return std::string("https://") + TestServer::defaultHost + ":" + std::to_string(port);
}

// The listener may call serve as soon as it exists, so the members that serve uses must be built
// before it. C++ builds members in the order the class declares them, not the order written here.
ConnectProxy::ConnectProxy(std::map<std::string, int> routes, int refusal)
    : routes_(std::move(routes)),
      refusal_(refusal),
      listener_([this](std::intptr_t socket) { serve(socket); }) {}

// The client speaks plain HTTP to the proxy even for https targets; the encrypted traffic passes
// through the tunnel afterwards.
std::string ConnectProxy::url() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }

std::vector<std::string> ConnectProxy::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

namespace {

// The head of the request that arrives on `socket` (up to its blank line).
std::string requestHead(socket_t socket) {
  // Read one byte at a time so that nothing behind the blank line is consumed; those bytes belong
  // to whoever reads the socket next. If the client hangs up early, the head comes back
  // incomplete.
  std::string head;
  char c = 0;
  while (head.find("\r\n\r\n") == std::string::npos && ::recv(socket, &c, 1, 0) == 1) head.push_back(c);
  return head;
}

bool sendText(socket_t socket, const std::string& text) { return sendAll(socket, text.data(), text.size()); }

// A connection to `port` of 127.0.0.1, or INVALID_SOCKET.
socket_t connectTo(int port) {
  // The caller owns the socket that is returned and has to close it.
  const socket_t upstream = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closeSocket(upstream);
    return INVALID_SOCKET;
  }
  return upstream;
}

// Copies both ways between `client` and `upstream` until both are done,
// `first` (what arrived already) sent ahead.
void relayBoth(socket_t client, socket_t upstream, const std::string& first = {}) {
  if (!first.empty() && !sendText(upstream, first)) return;
  // One direction runs on its own thread and the other on this one. The join makes sure that both
  // are done before the caller closes a socket.
  std::thread back([upstream, client] { relay(upstream, client); });
  relay(client, upstream);
  back.join();
}

int portOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

}  // namespace

// Plays one tunnel from start to end: read the head, note the target, refuse or connect, then
// relay. The client's socket is left open on each way out, because the listener closes it.
void ConnectProxy::serve(std::intptr_t handle) {
  const auto client = static_cast<socket_t>(handle);
  const std::string head = requestHead(client);
  // "CONNECT host:port HTTP/1.1"
  const std::size_t space = head.find(' ');
  if (head.rfind("CONNECT ", 0) != 0 || space == std::string::npos) {
    sendText(client, "HTTP/1.1 405 No\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // For "CONNECT h.org:443 HTTP/1.1" the spaces are at 7 and 17, so this takes 9 characters from
  // position 8: "h.org:443".
  const std::string target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
  {
    std::lock_guard lock(mutex_);
    // Noted before a refusal, so targets also lists the attempts that were turned down.
    targets_.push_back(target);
  }
  if (refusal_ != 0) {
    // HTTP requires a 407 to say how to sign in; other refusals go without that header. A refusal
    // of 0 lets requests through.
    const std::string signIn = refusal_ == 407 ? "Proxy-Authenticate: Basic realm=\"school\"\r\n" : "";
    sendText(client,
             "HTTP/1.1 " + std::to_string(refusal_) + " Refused\r\n" + signIn + "Content-Length: 0\r\n\r\n");
    return;
  }
  const auto route = routes_.find(target);
  const socket_t upstream = connectTo(route != routes_.end() ? route->second : portOf(target));
  if (upstream == INVALID_SOCKET) {
    sendText(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // Sent after the connection upstream stands, because a failure must still be answered with 502.
  // From here on the bytes are passed along unread.
  sendText(client, "HTTP/1.1 200 Connection established\r\n\r\n");
  relayBoth(client, upstream);
  closeSocket(upstream);
}

// Of the server only the port is kept; connections are made to it when a client arrives.
DroppingFront::DroppingFront(const TestServer& server)
    : serverPort_(portOf(server.url())), listener_([this](std::intptr_t socket) { serve(socket); }) {}

std::string DroppingFront::url() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }

void DroppingFront::serve(std::intptr_t handle) {
  const auto client = static_cast<socket_t>(handle);
  // The head is read before the decision to drop, so the client has already sent its request when
  // the connection breaks.
  const std::string head = requestHead(client);
  {
    std::lock_guard lock(mutex_);
    // The lock makes exactly one connection the dropped one, even when several arrive together.
    if (!dropped_) {
      dropped_ = true;
      ::shutdown(client, shutBoth);  // the request came; no answer goes back
      return;
    }
  }
  const socket_t upstream = connectTo(serverPort_);
  if (upstream == INVALID_SOCKET) return;
  // The head has already been taken off the socket, so it is sent ahead of what follows.
  relayBoth(client, upstream, head);
  closeSocket(upstream);
}

namespace {

// The other settings keep their defaults; without this authority the client would reject the test
// server's certificate.
WebClientSettings trustingSettings() {
  WebClientSettings settings;
  settings.CertificateAuthorities = testAuthorityFile();
  return settings;
}

}  // namespace

// All the service addresses lead to one server, so its log shows the requests of the different
// services in the order they came. The client's pauses are written down instead of slept.
LocalServices::LocalServices(std::chrono::seconds idleLimit)
    : server(TestServer::Kind::Https, idleLimit),
      web(trustingSettings()),
      client(web, [this](std::chrono::milliseconds duration) { pauses.push_back(duration); }),
      addresses{server.url(), server.url(), server.url(),
                server.url(), server.url(), server.url() + "/{lang}"} {}

// Pauses land in the same list as the client's own. The callback keeps a pointer to this object,
// which therefore has to outlive the context.
RunContext LocalServices::context() {
  return {services(), [this](std::chrono::milliseconds duration) { pauses.push_back(duration); }};
}

std::size_t ProgramRun::pausesOf(std::chrono::milliseconds duration) const {
  return static_cast<std::size_t>(std::count(Pauses.begin(), Pauses.end(), duration));
}

// The time the program asked to sleep, not time that really passed.
std::chrono::milliseconds ProgramRun::slept() const {
  return std::accumulate(Pauses.begin(), Pauses.end(), std::chrono::milliseconds(0));
}

// Runs the program in this process, with the answers as its typed input and its output collected
// as text. Pauses are recorded and then handed to onPause, which lets a test act at a certain
// moment of the run.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& answers,
                      const WebClientSettings& web, const ServiceAddresses& addresses,
                      const std::function<void(std::chrono::milliseconds)>& onPause) {
  ProgramRun run;
  std::istringstream in(answers);
  std::ostringstream out;
  const RunEnvironment environment{DialogHost{},
                                   [&run, &onPause](std::chrono::milliseconds duration) {
                                     run.Pauses.push_back(duration);
                                     if (onPause) onPause(duration);
                                   },
                                   web, addresses};
  run.ExitCode = runVinegrid(arguments, in, out, environment);
  run.Transcript = out.str();
  // With the answers "y\nn\n" and one line read, "n\n" is left. This lets a test notice that fewer
  // questions were asked than expected.
  run.UnreadAnswers = in.eof() ? "" : std::string(std::istreambuf_iterator<char>(in), {});
  return run;
}

// Pauses go into the returned run, not into the list that services keeps.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& answers,
                      LocalServices& services) {
  return runProgram(arguments, answers, services.web, services.addresses);
}

// Replies are looked up by the exact target, so this must match the program's request character
// for character, including the limits and the image width. queryString sorts the keys and writes a
// space in the phrase as "+".
std::string commonsSearchTarget(const std::string& phrase) {
  return "/w/api.php" + queryString({{"action", "query"},
                                     {"format", "json"},
                                     {"generator", "search"},
                                     {"gsrlimit", "8"},
                                     {"gsrnamespace", "6"},
                                     {"gsrsearch", phrase},
                                     {"iiprop", "url|size|mime"},
                                     {"iiurlwidth", "1280"},
                                     {"prop", "imageinfo"}});
}

std::string testAuthorityFile() { return certificates().authority; }

std::string fixture(const std::string& name) {
  const std::string content = readFile(fs::path(VINEGRID_FIXTURES) / name);
  // An empty file counts as missing, so a mistyped name stops the test here instead of serving an
  // empty answer.
  if (content.empty()) throw std::runtime_error("missing fixture " + name);
  return content;
}

std::string commonsAnswer(const std::vector<std::string>& urls) {
  // Started as an object so that no addresses give {} rather than null.
  nlohmann::json pages = nlohmann::json::object();
  for (std::size_t i = 0; i < urls.size(); ++i) {
    pages[std::to_string(i)] = {
        {"title", "File:Widget " + std::to_string(i) + ".jpg"},
        {"imageinfo", {{{"mime", "image/jpeg"}, {"url", urls[i]}, {"width", 800}, {"height", 600}}}}};
  }
  return nlohmann::json{{"query", {{"pages", pages}}}}.dump();
}

// The same address serves as the picture and as the page it is found on; the other fields are
// fixed.
nlohmann::json openverseResult(const std::string& url) {
  return {{"title", "Widget"},
          {"url", url},
          {"creator", "Sam Roe"},
          {"license", "by"},
          {"license_version", "2.0"},
          {"license_url", "https://creativecommons.org/licenses/by/2.0/"},
          {"foreign_landing_url", url},
          {"width", 2000},
          {"height", 1500}};
}

namespace {

// The JSON type of the value decides the kind: an object refers to another item, a string names a
// media file.
nlohmann::json statement(const std::string& property, nlohmann::json value, const std::string& rank) {
  // Worked out before the value is moved away below; afterwards it would no longer tell its type.
  const bool item = value.is_object();
  return {{"mainsnak",
           {{"snaktype", "value"},
            {"property", property},
            {"datavalue", {{"value", std::move(value)}, {"type", item ? "wikibase-entityid" : "string"}}},
            {"datatype", item ? "wikibase-item" : "commonsMedia"}}},
          {"type", "statement"},
          {"rank", rank}};
}

}  // namespace

nlohmann::json itemEntity(const TestItem& item) {
  // All three begin as objects, so an item without labels, claims or links still gives {} for
  // them.
  nlohmann::json labels = nlohmann::json::object(), claims = nlohmann::json::object(),
                 sitelinks = nlohmann::json::object();
  for (const auto& [language, label] : item.Labels)
    labels[language] = {{"language", language}, {"value", label}};
  for (const std::string& kind : item.Kinds) {
    // The first push turns the missing entry into an array. The numeric id is the id without its
    // letter, "Q515" giving 515, so a kind must be one letter followed by digits.
    claims["P31"].push_back(statement(
        "P31", {{"entity-type", "item"}, {"numeric-id", std::stoi(kind.substr(1))}, {"id", kind}}, "normal"));
  }
  for (const auto& [file, rank] : item.Images) claims["P18"].push_back(statement("P18", file, rank));
  for (const auto& [property, file] : item.Files)
    claims[property].push_back(statement(property, file, "normal"));
  for (const auto& [site, title] : item.Sitelinks) sitelinks[site] = {{"site", site}, {"title", title}};
  return {{"type", "item"},   {"id", item.Id},          {"labels", labels},
          {"claims", claims}, {"sitelinks", sitelinks}, {"descriptions", nlohmann::json::object()}};
}

std::string itemSearchAnswer(const std::vector<TestItem>& items, const std::string& language) {
  nlohmann::json matches = nlohmann::json::array();
  for (const TestItem& item : items) {
    const auto label = item.Labels.find(language);
    // Falls back to the item's first label when the language has none, and the match then names
    // the language really used. Each item needs at least one label.
    const auto& [matched, text] = label != item.Labels.end() ? *label : *item.Labels.begin();
    matches.push_back({{"id", item.Id},
                       {"concepturi", "http://www.wikidata.org/entity/" + item.Id},
                       {"url", "//www.wikidata.org/wiki/" + item.Id},
                       {"title", item.Id},
                       {"label", text},
                       {"match", {{"type", "label"}, {"language", matched}, {"text", text}}}});
  }
  return nlohmann::json{{"search", matches}, {"success", 1}}.dump();
}

std::string itemsAnswer(const std::vector<TestItem>& items) {
  nlohmann::json entities = nlohmann::json::object();
  // Keyed by id, so an item listed twice appears once.
  for (const TestItem& item : items) entities[item.Id] = itemEntity(item);
  return nlohmann::json{{"entities", entities}, {"success", 1}}.dump();
}

namespace {

// The value of `key` in a request's query ("?a=b&c=d").
std::string queryValue(const std::string& query, const std::string& key) {
  std::istringstream pairs(query.empty() ? query : query.substr(1));
  for (std::string pair; std::getline(pairs, pair, '&');) {
    // Comparing with the "=" included keeps "ids" from matching a longer key that begins the same.
    if (pair.starts_with(key + "=")) {
      std::string value = pair.substr(key.size() + 1);
      // Pluses turn into spaces before the percent signs are decoded, so an escaped plus survives:
      // "a+b%2Bc" gives "a b+c".
      std::replace(value.begin(), value.end(), '+', ' ');
      return percentDecoded(value);
    }
  }
  return {};
}

// "Q1|Q2" gives two parts and an empty list gives none.
std::vector<std::string> partsOf(const std::string& list) {
  std::vector<std::string> parts;
  std::istringstream stream(list);
  for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
  return parts;
}

}  // namespace

// Both makers stay registered with the server, and the first refers to this object, so no request
// may arrive after it is gone. The photo is made once and served for whatever file name is asked.
ItemWorld::ItemWorld(TestServer& server) : server_(server) {
  server_.answer("/w/api.php", [this](const LoggedRequest& request) { return answer(request); });
  server_.answer("/upload/", [photo = noiseJPEG(640, 480)](const LoggedRequest&) {
    return Reply{200, photo, "image/jpeg"};
  });
}

// Spaces become underscores before the name is escaped, so "Red Cod.jpg" is served as
// "Red_Cod.jpg".
std::string ItemWorld::pictureURL(const std::string& file) const {
  std::string name = file;
  std::replace(name.begin(), name.end(), ' ', '_');
  return server_.url() + "/upload/" + escapePathSegment(name);
}

void ItemWorld::article(const std::string& path, const std::string& file) {
  server_.reply(
      path,
      Reply{200,
            nlohmann::json{{"type", "standard"}, {"originalimage", {{"source", pictureURL(file)}}}}.dump()});
}

// Answers item searches, item details and picture details out of the searches map. It runs on the
// server's thread, so a test should fill the map before requests are sent.
Reply ItemWorld::answer(const LoggedRequest& request) const {
  const std::string action = queryValue(request.Query, "action");
  if (action == "wbsearchentities") {
    // Words that nobody registered give a successful answer without matches, not an error.
    const auto found = searches.find(queryValue(request.Query, "search"));
    return {200, itemSearchAnswer(found == searches.end() ? std::vector<TestItem>{} : found->second,
                                  queryValue(request.Query, "language"))};
  }
  if (action == "wbgetentities") {
    std::vector<TestItem> items;
    for (const std::string& id : partsOf(queryValue(request.Query, "ids"))) {
      // Details are looked up by id across the lists of all searches, and the first match is used.
      // An id found nowhere is left out of the answer.
      for (const auto& [words, matches] : searches) {
        const auto item = std::find_if(matches.begin(), matches.end(),
                                       [&id](const TestItem& match) { return match.Id == id; });
        if (item != matches.end()) {
          items.push_back(*item);
          break;
        }
      }
    }
    return {200, itemsAnswer(items)};
  }
  if (action == "query" && !queryValue(request.Query, "titles").empty()) {
    nlohmann::json pages = nlohmann::json::object();
    // The page numbers are arbitrary and only have to differ from each other; the first is 101.
    int id = 100;
    for (const std::string& title : partsOf(queryValue(request.Query, "titles"))) {
      // The title is expected to start with "File:", and those five characters are cut off to get
      // the file name for the picture's address.
      pages[std::to_string(++id)] = {{"title", title},
                                     {"imageinfo",
                                      {{{"mime", "image/jpeg"},
                                        {"thumburl", pictureURL(title.substr(5))},
                                        {"width", 640},
                                        {"height", 480}}}}};
    }
    return {200, nlohmann::json{{"query", {{"pages", pages}}}}.dump()};
  }
  return {404, "{}"};
}

}  // namespace vg::test
