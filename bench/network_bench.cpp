// Whole runs of 100 questions with the real pauses and the real connect
// limit, on networks as a quiz host meets them: every service out of reach
// (one refusing, one never completing its handshake, one whose name does
// not resolve), one service that never answers, the same service refusing
// instead, and every service answering (with nothing: label cards).
// Prints each run's wall time and its totals line.
//
//   build/vinegrid_network_bench
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "run.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace {

void timeRun(const char* name, vg::test::LocalServices& services) {
  vg::test::TempFolder folder;
  for (int i = 0; i < 100; ++i) {
    vg::test::writeFile(folder /
                        ("in/QQW_Question " + std::to_string(i) + "^^_Answer " + std::to_string(i) + ".txt"));
  }
  vg::RunEnvironment environment{
      vg::DialogHost{}, [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); },
      services.web, services.addresses};
  std::istringstream answers(folder.text() + "\nBench\nn\n");
  std::ostringstream transcript;
  const auto start = std::chrono::steady_clock::now();
  vg::runVinegrid({(folder / "in").string()}, answers, transcript, environment);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const std::string text = transcript.str();
  const auto cards = text.find("  label cards     ");
  const auto failed = text.find("  failed          ");
  std::printf("%-40s %7.1f s   label cards %s, failed %s\n", name, seconds.count(),
              text.substr(cards + 18, text.find(' ', cards + 18) - cards - 18).c_str(),
              text.substr(failed + 18, text.find('\n', failed) - failed - 18).c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  vg::test::SilentHost silent;
  {
    vg::test::LocalServices services;
    services.addresses = {vg::test::refusedAddress(), silent.url(), "https://services.invalid",
                          vg::test::refusedAddress()};
    timeRun("no service reachable", services);
  }
  {
    vg::test::LocalServices services;  // answers 404 to everything
    services.addresses.Commons = silent.url();
    timeRun("Commons never answering, others 404", services);
  }
  {
    vg::test::LocalServices services;
    services.addresses.Commons = vg::test::refusedAddress();
    timeRun("Commons refusing, others 404", services);
  }
  {
    vg::test::LocalServices services;
    timeRun("every service answering 404", services);
  }
}
