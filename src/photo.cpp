// The ladder of the photo search.
#include "photo.h"

#include <set>

#include "decode.h"
#include "hints.h"
#include "text.h"

namespace vg {

namespace {

// Downloads and fits candidates, each URL once per search.
class Candidates {
 public:
  explicit Candidates(WebClient& client) : client_(client) {}

  // The fitted photo at `url` with the URL, but no source yet; or nothing.
  std::optional<FoundPhoto> tryURL(const std::string& url) {
    if (url.empty() || !tried_.insert(url).second) return std::nullopt;
    const auto bytes = client_.download(url);
    if (!bytes || bytes->size() < smallestCandidateBytes) return std::nullopt;
    auto picture = decodeAndFit(*bytes);
    if (!picture) return std::nullopt;
    return FoundPhoto{std::move(*picture), {}, url};
  }

  // The first of `urls` that passes, or nothing.
  std::optional<FoundPhoto> tryEach(const std::vector<std::string>& urls) {
    for (const std::string& url : urls) {
      if (auto photo = tryURL(url)) return photo;
    }
    return std::nullopt;
  }

 private:
  WebClient& client_;
  std::set<std::string> tried_;
};

std::optional<FoundPhoto> found(std::optional<FoundPhoto>& photo, std::string source) {
  photo->Source = std::move(source);
  return std::move(photo);
}

}  // namespace

std::optional<FoundPhoto> findPhoto(RunContext& context, const std::string& answer,
                                    const std::string& topic) {
  const Services& services = context.Sources;
  Candidates candidates(services.Client);

  if (topic == "pokemon") {
    if (auto photo = candidates.tryURL(pokeAPIOfficialArt(services, answer))) {
      return found(photo, "pokeapi: " + answer);
    }
  }

  context.Sources.FlagPictures = topic == "flag";

  for (const std::string& title : titlesFor(answer, topic)) {
    if (auto photo = candidates.tryURL(wikiLeadImage(services, title))) {
      return found(photo, "wikipedia: " + title);
    }
    context.Sleep(pauseAfterTitle);
  }

  const std::vector<std::string> queries = searchQueries(answer, topic);
  if (topic == "capital_city" || topic == "country") {
    for (const std::string& query : queries) {
      if (auto photo = candidates.tryEach(commonsURLs(services, query + " photograph"))) {
        return found(photo, "commons: " + query);
      }
      context.Sleep(pauseAfterPhotographQuery);
    }
  }

  const std::string loweredAnswer = lower(trim(answer));
  const bool fishTopic = topic.ends_with("fish");
  for (std::size_t index = 0; index < queries.size() && index < 3; ++index) {
    const std::string title = wikiSearchTitle(services, queries[index]);
    if (title.empty()) continue;
    const std::string loweredTitle = lower(title);
    if (fishTopic && loweredTitle.find("fish") == std::string::npos &&
        loweredTitle.find(loweredAnswer) == std::string::npos) {
      continue;  // a search hit for a fish word that names something else
    }
    if (auto photo = candidates.tryURL(wikiLeadImage(services, title))) {
      return found(photo, "wikipedia: " + title);
    }
    context.Sleep(pauseAfterTitle);
  }

  for (std::size_t index = 0; index < queries.size() && index < 3; ++index) {
    if (auto photo = candidates.tryEach(commonsURLs(services, queries[index]))) {
      return found(photo, "commons: " + queries[index]);
    }
    context.Sleep(pauseAfterCommonsQuery);
  }

  for (std::size_t index = 0; index < queries.size() && index < 2; ++index) {
    if (auto photo = candidates.tryEach(openverseURLs(services, queries[index]))) {
      return found(photo, "openverse: " + queries[index]);
    }
  }
  return std::nullopt;
}

}  // namespace vg
