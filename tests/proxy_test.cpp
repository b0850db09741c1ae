#include "proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fetch.h"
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

// Sets an environment variable for one test, and takes it away after.
class Variable {
 public:
  Variable(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
  }
  ~Variable() {
#ifdef _WIN32
    _putenv_s(name_, "");
#else
    unsetenv(name_);
#endif
  }

 private:
  const char* name_;
};

TEST(Proxy, TheStandardVariablesAreFollowedWithTheirExceptions) {
  // The services' host is reached through the proxy alone: the name does
  // not resolve here, and the proxy tunnels it to the local server. A
  // host named in NO_PROXY is asked directly.
  test::TestServer server;
  server.reply("/a", test::Reply{200, R"({"through": "proxy"})"});
  server.reply("/b", test::Reply{200, R"({"through": "direct"})"});
  const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
  test::ConnectProxy proxy({{"services.vinegrid.test:443", port}});
  EXPECT_FALSE(proxyVariableSet("https://services.vinegrid.test/a"));
  const Variable https("https_proxy", proxy.url());
  const Variable exceptions("NO_PROXY", "localhost");
  EXPECT_TRUE(proxyVariableSet("https://services.vinegrid.test/a"));
  EXPECT_FALSE(proxyVariableSet("http://services.vinegrid.test/a"));

  WebClientSettings settings;
  settings.CertificateAuthorities = test::testAuthorityFile();
  WebClient client(settings);
  const auto proxied = client.getJSON("https://services.vinegrid.test/a");
  ASSERT_TRUE(proxied) << proxied.error().text();
  EXPECT_EQ((**proxied)["through"], "proxy");
  const auto direct = client.getJSON("https://localhost:" + std::to_string(port) + "/b");
  ASSERT_TRUE(direct) << direct.error().text();
  EXPECT_EQ(proxy.targets(), std::vector<std::string>{"services.vinegrid.test:443"});
}

}  // namespace
}  // namespace vg
