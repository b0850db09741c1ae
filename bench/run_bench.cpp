// A whole run of 100 questions against local image services played from a
// distance, with the real pauses, beside what the run cannot avoid: the
// pauses it must make, the picture work alone (decoding, fitting, drawing
// and writing the same pictures), one round trip per request and two per
// host for the handshakes of its connection:
//
//   build/vinegrid_run_bench [ROUND_TRIP_MS] [review]   (50 ms by default; 0 for none)
//
// With "review" the run also writes the review page and the credits: one
// more request for each photo from Commons or Wikipedia, its file's
// metadata; and, after the questions, gathers up to 7 other pictures for
// each photo with their previews.
//
// Five hosts play PokeAPI, Wikipedia, Commons, Openverse and the picture
// host. The photos are 4000 × 3000. 25 Pokémon found at once, 25 capitals
// found on Commons after their eight planned titles, 25 answers found on
// their first Wikipedia title and 25 found nowhere (label cards). Every
// Commons search that finds the capitals gives eight files, the first
// the photo; the Commons searches of the other photos' main phrase give
// four files, their Openverse searches eight photos of 1024 × 768 on the
// picture host; each file and photo its own address, as in a real round.
// Commons' previews are 330 × 248 JPEGs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "card.h"
#include "decode.h"
#include "hints.h"
#include "image_support.h"
#include "run.h"
#include "save.h"
#include "sources.h"
#include "support.h"
#include "text.h"
#include "topic.h"
#include "url.h"
#include "web_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int main(int argc, char** argv) {
  const milliseconds roundTrip(argc > 1 ? std::stol(argv[1]) : 50);
  const bool review = argc > 2 && std::string(argv[2]) == "review";
  vg::test::TempFolder folder;
  // The servers outlive the client, which lets its connections go. They
  // keep idle connections for a minute, so that a folder that asks other
  // hosts for a while does not close them.
  const auto kind = vg::test::TestServer::Kind::Https;
  const std::chrono::seconds idle(60);
  vg::test::TestServer pokeAPI(kind, idle), commons(kind, idle), openverse(kind, idle), pictures(kind, idle);
  vg::test::LocalServices services(idle);  // its server plays Wikipedia
  auto& wikipedia = services.server;
  services.addresses.PokeAPI = pokeAPI.url();
  services.addresses.Commons = commons.url();
  services.addresses.Openverse = openverse.url();
  const std::vector<vg::test::TestServer*> hosts{&pokeAPI, &wikipedia, &commons, &openverse, &pictures};
  for (auto* host : hosts) host->simulateDistance(roundTrip);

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
  pictures.reply("/photo.jpg", vg::test::Reply{200, photo, "image/jpeg"});
  const std::string photoURL = pictures.url() + "/photo.jpg";
  // The lead image lives on Commons, as most of Wikipedia's do.
  const std::string leadPath = "/wikipedia/commons/a/ab/Mount_Widget.jpg";
  pictures.reply(leadPath, vg::test::Reply{200, photo, "image/jpeg"});
  const std::string metadata =
      vg::test::fixture("commons_extmetadata/enwiki_fv2_extmetadata_Mark_Selby_cc-by-sa-4.0.json");
  for (auto [host, file] :
       {std::pair{&wikipedia, "File:Mount_Widget.jpg"}, std::pair{&commons, "File:T.jpg"}}) {
    host->reply(vg::fileInfoURL("", file), vg::test::Reply{200, metadata});
  }
  pokeAPI.reply("/api/v2/pokemon/pikachu",
                vg::test::Reply{200, R"({"sprites": {"front_default": ")" + photoURL + "\"}}"});
  wikipedia.reply(
      "/api/rest_v1/page/summary/Mount%20Widget",
      vg::test::Reply{200, R"({"originalimage": {"source": ")" + pictures.url() + leadPath + "\"}}"});
  // A Commons answer of `count` files named after `name`, the first of
  // them `first` when it is given.
  const auto commonsFiles = [&](const std::string& name, int count, const std::string& first) {
    nlohmann::json pages = nlohmann::json::object();
    for (int k = 0; k < count; ++k) {
      const bool photoFirst = k == 0 && !first.empty();
      const std::string title = photoFirst ? "File:T.jpg" : "File:" + name + "_" + std::to_string(k) + ".jpg";
      pages[std::to_string(k + 1)] = {
          {"title", title},
          {"imageinfo",
           {{{"mime", "image/jpeg"},
             {"url", photoFirst ? first : pictures.url() + "/c/" + name + "_" + std::to_string(k) + ".jpg"},
             {"width", 4000},
             {"height", 3000}}}}};
    }
    return vg::test::Reply{200, nlohmann::json{{"query", {{"pages", pages}}}}.dump()};
  };
  const auto openverseQuery = [](const std::string& phrase) {
    return "/v1/images/" + vg::queryString({{"category", "photograph"}, {"page_size", "8"}, {"q", phrase}});
  };
  const auto openversePhotos = [&](const std::string& name) {
    nlohmann::json results = nlohmann::json::array();
    for (int k = 0; k < 8; ++k) {
      const std::string url = pictures.url() + "/o/" + name + "_" + std::to_string(k) + ".jpg";
      results.push_back({{"title", name},
                         {"url", url},
                         {"creator", "Sam Roe"},
                         {"license", "by"},
                         {"license_version", "2.0"},
                         {"foreign_landing_url", url},
                         {"width", 1024},
                         {"height", 768}});
    }
    return vg::test::Reply{200, nlohmann::json{{"results", results}}.dump()};
  };
  std::vector<vg::test::Reply> capitalAnswers, pokemonFiles, mountainFiles, pokemonPhotos, mountainPhotos;
  for (int i = 0; i < 25; ++i) {
    const std::string n = std::to_string(i);
    capitalAnswers.push_back(commonsFiles("T" + n, 8, photoURL));
    pokemonFiles.push_back(commonsFiles("P" + n, 4, ""));
    mountainFiles.push_back(commonsFiles("M" + n, 4, ""));
    pokemonPhotos.push_back(openversePhotos("P" + n));
    mountainPhotos.push_back(openversePhotos("M" + n));
  }
  commons.replies(vg::test::commonsSearchTarget("Eiffel Tower photograph"), capitalAnswers);
  const auto mainPhrase = [&folder](const std::string& path, const std::string& answer) {
    return vg::searchQueries(answer, vg::contextOf((folder / "in" / path).string(), "P")).at(0);
  };
  const std::string pokemonPhrase = mainPhrase("Pokemon/QQW_P^^_Pikachu.txt", "Pikachu");
  const std::string mountainPhrase = mainPhrase("Mountains/QQW_M^^_Mount Widget.txt", "Mount Widget");
  commons.replies(vg::test::commonsSearchTarget(pokemonPhrase), pokemonFiles);
  commons.replies(vg::test::commonsSearchTarget(mountainPhrase), mountainFiles);
  openverse.replies(openverseQuery(pokemonPhrase), pokemonPhotos);
  openverse.replies(openverseQuery(mountainPhrase), mountainPhotos);
  // Commons' previews, asked for by file title, are made on the picture
  // host; a photographer's own photo there is 1024 × 768.
  commons.answer("/w/api.php", [&pictures](const vg::test::LoggedRequest& request) {
    const std::string query = vg::percentDecoded(request.Query);
    const auto titles = query.find("titles=");
    if (titles == std::string::npos) return vg::test::Reply{404, "{}"};
    nlohmann::json pages = nlohmann::json::object();
    std::size_t id = 0;
    for (std::string_view rest = std::string_view(query).substr(titles + 7); !rest.empty();) {
      const std::string title(rest.substr(0, rest.find('|')));
      rest = rest.find('|') == std::string_view::npos ? std::string_view() : rest.substr(rest.find('|') + 1);
      pages[std::to_string(++id)] = {
          {"title", title},
          {"imageinfo", {{{"thumburl", pictures.url() + "/thumb/330px-" + title.substr(5)}}}}};
    }
    return vg::test::Reply{200, nlohmann::json{{"query", {{"pages", pages}}}}.dump()};
  });
  const auto detailed = [](int width, int height, int quality) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (auto& value : pixels) value = static_cast<std::uint8_t>(random() % 64 + 96);
    return vg::test::encodeJPEG(width, height, pixels, {.quality = quality});
  };
  pictures.answer("/thumb/", [preview = detailed(330, 248, 80)](const vg::test::LoggedRequest&) {
    return vg::test::Reply{200, preview, "image/jpeg"};
  });
  pictures.answer("/o/", [own = detailed(1024, 768, 80)](const vg::test::LoggedRequest&) {
    return vg::test::Reply{200, own, "image/jpeg"};
  });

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
                                 services.web, services.addresses};
  // The resident size, sampled every 5 ms while the run lasts.
  std::atomic<bool> running{true};
  std::atomic<long> peakPages{0};
  std::thread sampler([&] {
    while (running) {
      long size = 0, resident = 0;
      if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) == 2 && resident > peakPages)
          peakPages = resident;
        std::fclose(statm);
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
  });
  std::istringstream answers(folder.text() + "\nBench\nn\n");
  std::ostringstream transcript;
  const auto start = Clock::now();
  std::vector<std::string> arguments{(folder / "in").string()};
  if (review) arguments.emplace_back("review");
  const int exitCode = vg::runVinegrid(arguments, answers, transcript, environment);
  const auto wall = Clock::now() - start;
  running = false;
  sampler.join();

  // The picture work of the run on its own: 75 photos and 25 label cards.
  const std::string scratch = (folder / "scratch.jpg").string();
  const auto imageStart = Clock::now();
  for (int i = 0; i < 75; ++i) (void)vg::saveJPEG(*vg::decodeAndFit(photo), scratch);
  for (int i = 0; i < 25; ++i) (void)vg::saveJPEG(vg::placeholder("Nothing " + std::to_string(i)), scratch);
  const auto imageWork = Clock::now() - imageStart;

  const auto ms = [](auto duration) { return std::chrono::duration<double, std::milli>(duration).count(); };
  std::size_t requests = 0, connections = 0, creditRequests = 0, bytes = 0;
  for (const auto* host : hosts) {
    for (const auto& request : host->requests()) {
      ++requests;
      creditRequests += request.Query.find("prop=imageinfo&titles=File") != std::string::npos;
      bytes += request.BodyBytes;
    }
    connections += host->connections();
  }
  const double distance = ms(roundTrip) * static_cast<double>(requests + 2 * hosts.size());
  const double floor = ms(pauses) + ms(imageWork) + distance;
  const std::string text = transcript.str();
  std::printf("exit code            %d (%s)\n", exitCode,
              text.find("  photos          75\n") != std::string::npos ? "75 photos" : "unexpected totals");
  std::printf("round trip           %8.0f ms\n", ms(roundTrip));
  std::printf("requests             %8zu (%zu of them for credits)\n", requests, creditRequests);
  std::printf("bytes answered       %8zu KB\n", bytes / 1024);
  std::printf("connections          %8zu (to %zu hosts)\n", connections, hosts.size());
  std::printf("wall time            %8.0f ms\n", ms(wall));
  std::printf("pauses               %8.0f ms\n", ms(pauses));
  std::printf("picture work         %8.0f ms\n", ms(imageWork));
  std::printf("round trips          %8.0f ms (requests + 2 a host)\n", distance);
  std::printf("sum of those         %8.0f ms\n", floor);
  std::printf("wall / sum           %8.3f\n", ms(wall) / floor);
  std::printf("photo size           %8zu bytes\n", photo.size());
  std::printf("peak resident size   %8ld KB during the run (test servers included)\n",
              peakPages.load() * ::sysconf(_SC_PAGESIZE) / 1024);
  if (review) {
    const auto credits = vg::test::readFile(folder / "REZA_Bench credits.txt");
    std::printf("credits lines        %8zd\n", std::count(credits.begin(), credits.end(), '\n'));
    const auto line = text.find("Other pictures: ");
    std::printf("%s\n", line == std::string::npos ? "no other pictures"
                                                  : text.substr(line, text.find('\n', line) - line).c_str());
  }
  if (text.find("  photos          75\n") == std::string::npos) std::fputs(text.c_str(), stderr);
  return exitCode;
}
