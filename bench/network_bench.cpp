// Whole runs of 100 questions with the real pauses and the real limits, on
// networks as a quiz host meets them: every service out of reach (one
// refusing, one never completing its handshake, one whose name does not
// resolve), one service that never answers, the same service refusing
// instead, every service answering (with nothing: label cards), a filter's
// 403 page for every request, every service answering 429 (with and
// without Retry-After), and a good run in which one answer comes after 30
// seconds. Prints each run's wall time and its totals. QUESTIONS sets
// another number of questions; CONDITION runs only the networks whose
// names contain it.
//
//   build/vinegrid_network_bench [QUESTIONS [CONDITION]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "image_support.h"
#include "run.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace {

int questions = 100;
std::string only;

// The number printed after `label` in the totals.
std::string total(const std::string& transcript, const std::string& label) {
  const auto at = transcript.rfind(label);
  if (at == std::string::npos) return "?";
  const auto from = at + label.size();
  return transcript.substr(from, transcript.find_first_of(" \n", from) - from);
}

void timeRun(const char* name, vg::test::LocalServices& services) {
  if (std::string(name).find(only) == std::string::npos) return;
  vg::test::TempFolder folder;
  for (int i = 0; i < questions; ++i) {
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
  std::printf("%-44s %7.1f s   photos %s, label cards %s, failed %s\n", name, seconds.count(),
              total(text, "  photos          ").c_str(), total(text, "  label cards     ").c_str(),
              total(text, "  failed          ").c_str());
  std::fflush(stdout);
}

// Wikipedia (with PokeAPI), Commons and Openverse on hosts of their own,
// each answering every request with `reply`.
void timeEveryServiceAnswering(const char* name, const vg::test::Reply& reply) {
  vg::test::LocalServices services;
  vg::test::TestServer commons, openverse;
  services.addresses.Commons = commons.url();
  services.addresses.Openverse = openverse.url();
  for (vg::test::TestServer* server : {&services.server, &commons, &openverse}) server->replyToAll(reply);
  timeRun(name, services);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) questions = std::atoi(argv[1]);
  if (argc > 2) only = argv[2];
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
  timeEveryServiceAnswering("every request a filter's 403 page",
                            {403, "<html><h1>Blocked</h1></html>", "text/html"});
  timeEveryServiceAnswering("every service answering 429", {429, "Too many requests", "text/plain"});
  timeEveryServiceAnswering("every service answering 429, Retry-After: 1",
                            {429, "Too many requests", "text/plain", {{"Retry-After", "1"}}});
  {
    // Every answer has its photo; one summary, in the middle, comes after
    // 30 seconds (the exchange limit is 25).
    vg::test::LocalServices services;
    const std::string photo = services.server.url() + "/photo.jpg";
    const std::string summary = R"({"type": "standard", "originalimage": {"source": ")" + photo + "\"}}";
    services.server.replyToAll({200, summary});
    services.server.reply("/photo.jpg", {200, vg::test::noiseJPEG(640, 480), "image/jpeg"});
    vg::test::Reply late{200, summary};
    late.Delay = std::chrono::seconds(30);
    services.server.reply("/api/rest_v1/page/summary/Answer%20" + std::to_string(questions / 2), late);
    timeRun("good run, one answer after 30 s", services);
  }
}
