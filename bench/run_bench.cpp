// A whole run of 100 questions against local image services with no
// latency, with the real pauses, beside the sum of the pauses the run must
// make and the time of the picture work alone (decoding, fitting, drawing
// and writing the same pictures):
//
//   build/vinegrid_run_bench
//
// The photos are 4000 × 3000. 25 Pokémon found at once, 25 capitals found on Commons after their eight
// planned titles, 25 answers found on their first Wikipedia title and 25
// found nowhere (label cards).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <thread>

#include "card.h"
#include "decode.h"
#include "image_support.h"
#include "run.h"
#include "save.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int main() {
  vg::test::TempFolder folder;
  vg::test::LocalServices services;
  auto& server = services.server;

  // A 12-megapixel photo with detail everywhere but under the 12 MiB limit.
  const std::string photo = [] {
    std::mt19937 random(3);
    std::vector<std::uint8_t> pixels(4000 * 3000 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const std::size_t x = i / 3 % 4000, y = i / 3 / 4000;
      pixels[i] = static_cast<std::uint8_t>((x * (i % 3 + 1) + y * 3) / 7 + random() % 24);
    }
    return vg::test::encodeJPEG(4000, 3000, pixels, {.quality = 90});
  }();
  server.reply("/photo.jpg", vg::test::Reply{200, photo, "image/jpeg"});
  const std::string photoURL = server.url() + "/photo.jpg";
  server.reply("/api/v2/pokemon/pikachu",
               vg::test::Reply{200, R"({"sprites": {"front_default": ")" + photoURL + "\"}}"});
  server.reply("/api/rest_v1/page/summary/Mount%20Widget",
               vg::test::Reply{200, R"({"originalimage": {"source": ")" + photoURL + "\"}}"});
  const std::string capitalQuery =
      "/w/api.php" + vg::queryString({{"action", "query"}, {"format", "json"}, {"generator", "search"},
                                      {"gsrlimit", "8"}, {"gsrnamespace", "6"},
                                      {"gsrsearch", "Eiffel Tower photograph"},
                                      {"iiprop", "url|size|mime"}, {"iiurlwidth", "1280"},
                                      {"prop", "imageinfo"}});
  server.reply(capitalQuery, vg::test::Reply{200, R"({"query": {"pages": {"1": {"title": "File:T.jpg",
      "imageinfo": [{"mime": "image/jpeg", "url": ")" + photoURL + "\"}]}}}}"});

  for (int i = 0; i < 25; ++i) {
    const std::string n = std::to_string(i);
    vg::test::writeFile(folder / "in/Pokemon" / ("QQW_P" + n + "^^_Pikachu.txt"));
    vg::test::writeFile(folder / "in/Capital cities" / ("QQW_C" + n + "^^_Paris.txt"));
    vg::test::writeFile(folder / "in/Mountains" / ("QQW_M" + n + "^^_Mount Widget.txt"));
    vg::test::writeFile(folder / "in/Unknown" / ("QQW_U" + n + "^^_Nothing " + n + ".txt"));
  }

  milliseconds pauses{0};
  vg::RunEnvironment environment{vg::DialogHost{},
                                 [&pauses](milliseconds duration) {
                                   pauses += duration;
                                   std::this_thread::sleep_for(duration);
                                 },
                                 services.client, services.addresses};
  // The resident size, sampled every 5 ms while the run lasts.
  std::atomic<bool> running{true};
  std::atomic<long> peakPages{0};
  std::thread sampler([&] {
    while (running) {
      long size = 0, resident = 0;
      if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) == 2 && resident > peakPages) peakPages = resident;
        std::fclose(statm);
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
  });
  std::istringstream answers(folder.text() + "\nBench\nn\n");
  std::ostringstream transcript;
  const auto start = Clock::now();
  const int exitCode =
      vg::runVinegrid({(folder / "in").string()}, answers, transcript, environment);
  const auto wall = Clock::now() - start;
  running = false;
  sampler.join();

  // The picture work of the run on its own: 75 photos and 25 label cards.
  const std::string scratch = (folder / "scratch.jpg").string();
  const auto imageStart = Clock::now();
  for (int i = 0; i < 75; ++i) (void)vg::saveJPEG(*vg::decodeAndFit(photo), scratch);
  for (int i = 0; i < 25; ++i) (void)vg::saveJPEG(vg::placeholder("Nothing " + std::to_string(i)), scratch);
  const auto imageWork = Clock::now() - imageStart;

  const auto ms = [](auto duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
  };
  const std::string text = transcript.str();
  std::printf("exit code            %d (%s)\n", exitCode,
              text.find("  photos          75\n") != std::string::npos ? "75 photos" : "unexpected totals");
  std::printf("requests             %zu\n", server.requests().size());
  std::printf("wall time            %8.0f ms\n", ms(wall));
  std::printf("pauses               %8.0f ms\n", ms(pauses));
  std::printf("picture work         %8.0f ms\n", ms(imageWork));
  std::printf("pauses + pictures    %8.0f ms\n", ms(pauses) + ms(imageWork));
  std::printf("wall / that          %8.3f\n", ms(wall) / (ms(pauses) + ms(imageWork)));
  std::printf("photo size           %8zu bytes\n", photo.size());
  std::printf("peak resident size   %8ld KB during the run (test servers included)\n",
              peakPages.load() * ::sysconf(_SC_PAGESIZE) / 1024);
  if (text.find("  photos          75\n") == std::string::npos) std::fputs(text.c_str(), stderr);
  return exitCode;
}
