#include "proxy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "fetch.h"
#include "platform.h"
#include "support.h"
#include "web_support.h"

namespace vg {
namespace {

TEST(Proxy, ManualSettingsAsWindowsWritesThem) {
  const struct {
    std::string setting, scheme, proxy;
  } proxies[] = {
      {"proxy.school.example:8080", "https", "proxy.school.example:8080"},
      {"http=web:80;https=secure:443;ftp=f:21", "https", "secure:443"},
      {"http=web:80;https=secure:443", "http", "web:80"},
      {"HTTPS=Secure:443", "https", "Secure:443"},
      {"http=web:80", "https", ""},  // no proxy named for https: direct
      {"http=web:80 socks=s:1080", "https", "socks4://s:1080"},
      {"https=;http=web:80", "https", ""},
      {"", "https", ""},
  };
  for (const auto& c : proxies) EXPECT_EQ(proxyForScheme(c.setting, c.scheme), c.proxy) << c.setting;

  const struct {
    std::string host;
    int port;
    std::string list;
    bool bypassed;
  } bypasses[] = {
      {"intranet", 443, "<local>", true},
      {"en.wikipedia.org", 443, "<local>", false},
      {"en.wikipedia.org", 443, "*.wikipedia.org", true},
      {"EN.Wikipedia.ORG", 443, "*.wikipedia.org", true},
      {"wikipedia.org", 443, "*.wikipedia.org", false},
      {"commons.wikimedia.org", 443, "localhost;*.wikimedia.org <local>", true},
      {"api.openverse.org", 443, "https://api.openverse.org", true},
      {"api.openverse.org", 443, "api.openverse.org:8443", false},
      {"api.openverse.org", 8443, "api.openverse.org:8443", true},
      {"10.1.2.3", 443, "10.*", true},
      {"pokeapi.co", 443, "*.co.uk,10.*", false},
      {"pokeapi.co", 443, "", false},
  };
  for (const auto& c : bypasses) {
    EXPECT_EQ(bypassesProxy(c.host, c.port, c.list), c.bypassed) << c.host << " in " << c.list;
  }
}

// A local server reached two ways: as "services.vinegrid.test", a name
// that does not resolve here, only through the CONNECT proxy, which
// tunnels it to the server; and as "localhost", directly.
struct ProxiedServer {
  ProxiedServer() {
    server.reply("/a", test::Reply{200, R"({"through": "proxy"})"});
    server.reply("/b", test::Reply{200, R"({"through": "direct"})"});
  }
  // A client asks for both: the first must come through the proxy, the
  // second directly, and the proxy must have tunnelled the first alone.
  void expectProxiedAndDirect() {
    WebClientSettings settings;
    settings.CertificateAuthorities = test::testAuthorityFile();
    WebClient client(settings);
    const auto proxied = client.getJSON("https://services.vinegrid.test/a");
    ASSERT_TRUE(proxied) << proxied.error().text();
    EXPECT_EQ((**proxied)["through"], "proxy");
    const auto direct = client.getJSON(directURL() + "b");
    ASSERT_TRUE(direct) << direct.error().text();
    EXPECT_EQ(proxy.targets(), std::vector<std::string>{"services.vinegrid.test:443"});
  }
  std::string directURL() const { return "https://localhost:" + std::to_string(port) + "/"; }

  test::TestServer server;
  int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
  test::ConnectProxy proxy{{{"services.vinegrid.test:443", port}}};
};

TEST(Proxy, TheStandardVariablesAreFollowedWithTheirExceptions) {
  // A host named in NO_PROXY is asked directly.
  ProxiedServer services;
  EXPECT_FALSE(proxyVariableSet("https://services.vinegrid.test/a"));
  const test::ScopedVariable https("https_proxy", services.proxy.url());
  const test::ScopedVariable exceptions("NO_PROXY", "localhost");
  EXPECT_TRUE(proxyVariableSet("https://services.vinegrid.test/a"));
  EXPECT_FALSE(proxyVariableSet("http://services.vinegrid.test/a"));
  services.expectProxiedAndDirect();
}

TEST(Proxy, ARefusingProxyIsNamedWithItsStatus) {
  const struct {
    int status;
    std::string meaning;
    bool signIn;  // a proxy's 5xx is no sign-in page
  } cases[] = {{407, ": it wants a sign-in", true}, {403, "", true}, {502, "", false}};
  for (const auto& c : cases) {
    test::ConnectProxy proxy({}, c.status);
    const test::ScopedVariable https("https_proxy", proxy.url());
    WebClient client;
    const auto refused = client.getJSON("https://services.vinegrid.test/a");
    ASSERT_FALSE(refused) << c.status;
    EXPECT_EQ(networkReason(refused.error()),
              "the proxy refused to pass the request on to services.vinegrid.test (http " +
                  std::to_string(c.status) + c.meaning + ")");
    EXPECT_EQ(wantsSignIn(refused.error()), c.signIn) << c.status;
    EXPECT_TRUE(client.rests("https://services.vinegrid.test/b")) << c.status;
  }
}

#ifdef _WIN32
// The signed-in user's proxy settings, as the Internet Options dialog
// writes them, for one test; what was there before is put back after.
class ConnectionSettings {
 public:
  ConnectionSettings(const std::string& proxy, const std::string& bypass) {
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    DWORD size = 0;
    if (RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      previous_.resize(size);
      RegQueryValueExW(key_, name, nullptr, nullptr, previous_.data(), &size);
      hadPrevious_ = true;
    }
    // Version, a change counter, the flags (a direct connection and a
    // manual proxy, no automatic configuration), then the proxy, the
    // bypass list and the script address, each after its length.
    std::vector<BYTE> value;
    const auto add = [&value](std::uint32_t number) {
      for (int shift = 0; shift < 32; shift += 8) value.push_back(static_cast<BYTE>(number >> shift));
    };
    const auto addText = [&](const std::string& text) {
      add(static_cast<std::uint32_t>(text.size()));
      value.insert(value.end(), text.begin(), text.end());
    };
    add(0x46);
    add(0);
    add(0x1 | 0x2);
    addText(proxy);
    addText(bypass);
    addText("");
    value.resize(value.size() + 32, 0);
    RegSetValueExW(key_, name, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
  }
  ~ConnectionSettings() {
    if (hadPrevious_) {
      RegSetValueExW(key_, name, 0, REG_BINARY, previous_.data(), static_cast<DWORD>(previous_.size()));
    } else {
      RegDeleteValueW(key_, name);
    }
    RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* path =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr const wchar_t* name = L"DefaultConnectionSettings";
  HKEY key_ = nullptr;
  std::vector<BYTE> previous_;
  bool hadPrevious_ = false;
};

TEST(Proxy, WindowsUsesTheSignedInUsersManualProxyWithItsBypassList) {
  if (proxyVariableSet("https://services.vinegrid.test/")) GTEST_SKIP() << "a proxy variable is set";
  ProxiedServer services;
  // "<local>" keeps the other tests' servers on "localhost" direct while
  // this one runs.
  const std::string proxy = services.proxy.url().substr(7);  // "127.0.0.1:PORT"
  const ConnectionSettings settings(proxy, "<local>");
  EXPECT_EQ(systemProxyFor("https://services.vinegrid.test/"), proxy);
  EXPECT_EQ(systemProxyFor(services.directURL()), "");
  services.expectProxiedAndDirect();
}
#endif

}  // namespace
}  // namespace vg
