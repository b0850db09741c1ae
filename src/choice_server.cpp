// The choosing page's loopback server and its door.
#include "choice_server.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <microhttpd.h>

#include "platform.h"
#include "text.h"

namespace vg {

// Runs the choosing page's HTTP server on loopback and refuses requests before their bodies are
// read. Each request reaches the access handler several times: the first call checks the headers
// and secret and creates an Exchange, later calls gather the body in it, and the last passes the
// whole request to the handler and queues its answer. An answer is sent from a copied body or from
// a file read in pieces, which the response then owns. Connection threads share the server object,
// so its secret and handler are set before the daemon starts and outlive it.
bool sameSecret(std::string_view a, std::string_view b) {
  // Texts of unequal length start at 1, so "ab" and "abc" still differ though their shared bytes
  // match.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const std::size_t length = std::min(a.size(), b.size());
  // Differences are gathered with OR and no early exit, so a wrong first byte takes as long as a
  // wrong last one.
  for (std::size_t i = 0; i < length; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// The first failing check gives the answer; the Host check comes first because the Origin check
// dereferences Host.
DoorRefusal doorRefusal(const DoorRequest& request, int port, std::string_view secret) {
  const auto refused = [](std::string reason) { return DoorRefusal{403, std::move(reason)}; };
  // Exactly the names the page was served under: a rebound name, an empty
  // Host or another spelling of the address is another site.
  const auto named = [&request, port](std::string name) {
    name.append(":").append(std::to_string(port));
    return request.Host == name;
  };
  if (!named("127.0.0.1") && !named("localhost")) return refused("not addressed to this server");
  if (request.Method != "GET" && request.Method != "POST") return {405, "method not allowed"};
  if (request.Upgrade) return refused("no upgrades");
  if (request.Origin && *request.Origin != std::string("http://").append(*request.Host))
    return refused("from another origin");
  // Browsers send "none" when the user opens the address directly, as on the first load;
  // "same-site" is refused too.
  if (request.FetchSite && *request.FetchSite != "same-origin" && *request.FetchSite != "none") {
    return refused("from another site");
  }
  // The query counts only when no header came: a GET / with a wrong header is refused even if its
  // query is right.
  const std::optional<std::string>& given =
      request.Method == "GET" && request.Path == "/" && !request.SecretHeader ? request.SecretQuery
                                                                              : request.SecretHeader;
  if (!given || !sameSecret(*given, secret)) return refused("without this run's secret");
  return {};
}

namespace {

// One request's state across the access handler's calls.
struct Exchange {
  std::string Body;
  // Has to outlast the clearing of Body, whose size would otherwise look small again to the next
  // piece.
  bool TooLarge = false;
};

std::optional<std::string> headerOf(MHD_Connection* connection, MHD_ValueKind kind, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, kind, name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The pieces a file is sent in.
constexpr std::size_t filePiece = 64 * 1024;

// A file being sent, read a piece at a time as the connection takes it.
struct SentFile {
  std::ifstream Stream;
};

ssize_t readPiece(void* file, std::uint64_t position, char* buffer, std::size_t most) {
  std::ifstream& stream = static_cast<SentFile*>(file)->Stream;
  // A read that met the end of the file leaves the stream failed, and the next seek would fail
  // with it.
  stream.clear();
  stream.seekg(static_cast<std::streamoff>(position));
  stream.read(buffer, static_cast<std::streamsize>(most));
  const std::streamsize read = stream.gcount();
  // The file shrank or went while it was sent: the connection is closed.
  return read > 0 ? static_cast<ssize_t>(read) : MHD_CONTENT_READER_END_WITH_ERROR;
}

void closeFile(void* file) { delete static_cast<SentFile*>(file); }

// The response for `page`: its body, or its file read as it is sent;
// nothing when the file cannot be opened.
MHD_Response* responseOf(const PageAnswer& page) {
  if (page.File.empty()) {
    // The copy is needed because the caller's page may be gone before the response is sent.
    return MHD_create_response_from_buffer(page.Body.size(), const_cast<char*>(page.Body.data()),
                                           MHD_RESPMEM_MUST_COPY);
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(toPath(page.File), error);
  auto file = std::make_unique<SentFile>();
  file->Stream.open(toPath(page.File), std::ios::binary);
  if (error || !file->Stream) return nullptr;
  MHD_Response* response =
      MHD_create_response_from_callback(size, filePiece, readPiece, file.get(), closeFile);
  // Until here the pointer still owns the file, so a response that could not be created leaks
  // nothing.
  if (response != nullptr) file.release();  // the response closes it
  return response;
}

MHD_Result answer(MHD_Connection* connection, const PageAnswer& page) {
  MHD_Response* response = responseOf(page);
  // Recurses once at most, since the replacement answer names no file.
  if (response == nullptr && !page.File.empty()) {
    return answer(connection, {.Status = 404, .Body = "Not found\n"});
  }
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", page.Type.c_str());
  MHD_add_response_header(response, "Content-Security-Policy", page.Policy.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "X-Frame-Options", "DENY");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(page.Status), response);
  // Gives up only this function's reference; the queued response keeps its own until it is sent,
  // and its file stays open until then.
  MHD_destroy_response(response);
  return queued;
}

// A key given twice keeps its last value, and one without a value becomes empty text.
MHD_Result collectQuery(void* query, MHD_ValueKind, const char* key, const char* value) {
  if (key != nullptr)
    (*static_cast<std::map<std::string, std::string>*>(query))[key] = value != nullptr ? value : "";
  return MHD_YES;
}

// Also runs for requests refused at the door, whose state is still null; deleting null does
// nothing.
void finished(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
  delete static_cast<Exchange*>(*state);
  *state = nullptr;
}

}  // namespace

struct ChoiceServer::Daemon {
  MHD_Daemon* Handle = nullptr;
  ~Daemon() {
    if (Handle != nullptr) MHD_stop_daemon(Handle);
  }
};

namespace {

MHD_Result handle(void* serverPointer, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char* upload, std::size_t* uploadSize, void** state) {
  const auto& server = *static_cast<const ChoiceServer*>(serverPointer);
  auto* exchange = static_cast<Exchange*>(*state);
  if (exchange == nullptr) {
    // The headers are in: the door decides before any body is read.
    const DoorRequest door{
        .Method = method,
        .Path = url,
        .Host = headerOf(connection, MHD_HEADER_KIND, "Host"),
        .Origin = headerOf(connection, MHD_HEADER_KIND, "Origin"),
        .FetchSite = headerOf(connection, MHD_HEADER_KIND, "Sec-Fetch-Site"),
        .Upgrade = headerOf(connection, MHD_HEADER_KIND, "Upgrade"),
        .SecretHeader = headerOf(connection, MHD_HEADER_KIND, std::string(secretHeader).c_str()),
        .SecretQuery = headerOf(connection, MHD_GET_ARGUMENT_KIND, "t")};
    if (const DoorRefusal refused = doorRefusal(door, server.port(), server.secret()); refused.Status != 0) {
      // No Exchange exists yet, and queuing the answer on this first call keeps the body from
      // being read.
      return answer(connection, {.Status = refused.Status, .Body = "Refused: " + refused.Reason + "\n"});
    }
    *state = new Exchange;
    return MHD_YES;
  }
  // A body past the limit is read to its end and dropped, so that the
  // browser hears the refusal rather than a connection cut.
  if (*uploadSize > 0) {
    // Exactly 25 MB is still accepted. Once over, each later piece is dropped by one branch or the
    // other.
    if (exchange->Body.size() + *uploadSize > largestRequestBody) {
      exchange->TooLarge = true;
      exchange->Body.clear();
    } else if (!exchange->TooLarge) {
      exchange->Body.append(upload, *uploadSize);
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  if (exchange->TooLarge) return answer(connection, {.Status = 413, .Body = "Refused: larger than 25 MB\n"});
  PageRequest request{.Method = method, .Path = url, .Query = {}, .Body = std::move(exchange->Body)};
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectQuery, &request.Query);
  // Runs on the connection's own thread, so the handler can be called by several connections at
  // once.
  return answer(connection, server.handler()(request));
}

}  // namespace

Result<std::unique_ptr<ChoiceServer>> ChoiceServer::start(Handler handler) {
  auto random = secureRandomBytes(32);
  if (!random) return std::unexpected(random.error());
  std::unique_ptr<ChoiceServer> server(new ChoiceServer);
  server->secret_ = hexText(*random);
  server->handler_ = std::move(handler);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_port = 0;  // the system chooses
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server->daemon_ = std::make_unique<Daemon>();
  // The threads keep this raw pointer; moving the unique_ptr out to the caller leaves the object
  // where it is.
  server->daemon_->Handle =
      MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr, nullptr,
                       handle, server.get(), MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&loopback),
                       MHD_OPTION_CONNECTION_LIMIT, 16u, MHD_OPTION_CONNECTION_TIMEOUT, 120u,
                       MHD_OPTION_NOTIFY_COMPLETED, finished, nullptr, MHD_OPTION_END);
  if (server->daemon_->Handle == nullptr) {
    return std::unexpected(Error::failed("serve", "127.0.0.1", "the page's server could not start"));
  }
  // Port 0 was asked for, so the real one is known only now; until it is stored, the door compares
  // Host with port 0.
  const MHD_DaemonInfo* info = MHD_get_daemon_info(server->daemon_->Handle, MHD_DAEMON_INFO_BIND_PORT);
  if (info == nullptr || info->port == 0) {
    return std::unexpected(Error::failed("serve", "127.0.0.1", "the page's server has no port"));
  }
  server->port_ = info->port;
  return server;
}

// Defined here, where Daemon is complete. Members are destroyed in reverse order, so daemon_,
// declared last, stops its threads before the handler and secret go.
ChoiceServer::~ChoiceServer() = default;

std::string ChoiceServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/?t=" + secret_;
}

}  // namespace vg
