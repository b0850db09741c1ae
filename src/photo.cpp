// The ladder of the photo search.
#include "photo.h"

#include <set>

#include "decode.h"
#include "hints.h"
#include "text.h"

namespace vg {

namespace {

// One search's candidates, each URL downloaded and fitted at most once, and
// the first failure that said nothing of the answer, from a lookup or a
// download.
class Search {
 public:
  explicit Search(RunContext& context) : context_(context) {}

  // The value a lookup gave, or its empty value after noting the failure.
  template <class T>
  T look(Result<T> looked) {
    reached_ = looked.has_value() || !context_.Sources.Client.rests(looked.error().Path);
    if (looked) return std::move(*looked);
    note(looked.error());
    return T();
  }

  // Pauses between attempts at a service, unless the last lookup found its
  // host resting: no more requests go to it for a while, and the ladder
  // goes on at once.
  void pause(std::chrono::milliseconds duration) {
    if (reached_) context_.Sleep(duration);
  }

  // The fitted photo of `candidate`, but no source yet; or nothing.
  // A download that fails for the network is noted when `counts`; the
  // photographers' own hosts that Openverse points to are often gone for
  // good, and their failures say nothing of the network.
  std::optional<FoundPhoto> tryURL(Candidate candidate, bool counts = true) {
    const std::string& url = candidate.URL;
    if (url.empty() || !tried_.insert(url).second) return std::nullopt;
    const auto bytes = context_.Sources.Client.download(url);
    if (!bytes) {
      if (counts) note(bytes.error());
      return std::nullopt;
    }
    if (bytes->size() < smallestCandidateBytes) return std::nullopt;
    auto picture = decodeAndFit(*bytes);
    if (!picture) return std::nullopt;
    return FoundPhoto{std::move(*picture), {}, std::move(candidate)};
  }

  // The first of `candidates` that passes, or nothing.
  std::optional<FoundPhoto> tryEach(std::vector<Candidate> candidates, bool counts = true) {
    for (Candidate& candidate : candidates) {
      if (auto photo = tryURL(std::move(candidate), counts)) return photo;
    }
    return std::nullopt;
  }

  // What the search ends with when nothing passed: no photo, or the first
  // network failure when there was one.
  Result<std::optional<FoundPhoto>> nothing() const {
    if (trouble_) return std::unexpected(*trouble_);
    return std::nullopt;
  }

 private:
  void note(const Error& error) {
    if (!trouble_ && isNetworkFailure(error)) trouble_ = error;
  }

  RunContext& context_;
  std::set<std::string> tried_;
  std::optional<Error> trouble_;
  bool reached_ = true;
};

Result<std::optional<FoundPhoto>> found(std::optional<FoundPhoto>& photo, std::string source) {
  photo->Source = std::move(source);
  return std::move(photo);
}

}  // namespace

Result<std::optional<FoundPhoto>> findPhoto(RunContext& context, const std::string& answer, Topic topic) {
  const Services& services = context.Sources;
  Search search(context);
  const auto leadImage = [&](const std::string& title) {
    return search.tryURL(leadImageCandidate(services, search.look(wikiLeadImage(services, title))));
  };

  if (topic == Topic::Pokemon) {
    if (auto photo = search.tryURL(pokeAPICandidate(search.look(pokeAPIOfficialArt(services, answer))))) {
      return found(photo, "pokeapi: " + answer);
    }
  }

  context.Sources.FlagPictures = topic == Topic::Flag;

  for (const std::string& title : titlesFor(answer, topic)) {
    if (auto photo = leadImage(title)) {
      return found(photo, "wikipedia: " + title);
    }
    search.pause(pauseAfterTitle);
  }

  const std::vector<std::string> queries = searchQueries(answer, topic);
  if (topic == Topic::CapitalCity || topic == Topic::Country) {
    for (const std::string& query : queries) {
      if (auto photo = search.tryEach(search.look(commonsURLs(services, query + " photograph")))) {
        return found(photo, "commons: " + query);
      }
      search.pause(pauseAfterPhotographQuery);
    }
  }

  const std::string loweredAnswer = lower(trim(answer));
  const bool fishTopic = isFishTopic(topic);
  for (std::size_t index = 0; index < queries.size() && index < 3; ++index) {
    const std::string title = search.look(wikiSearchTitle(services, queries[index]));
    if (title.empty()) continue;
    const std::string loweredTitle = lower(title);
    if (fishTopic && loweredTitle.find("fish") == std::string::npos &&
        loweredTitle.find(loweredAnswer) == std::string::npos) {
      continue;  // a search hit for a fish word that names something else
    }
    if (auto photo = leadImage(title)) {
      return found(photo, "wikipedia: " + title);
    }
    search.pause(pauseAfterTitle);
  }

  for (std::size_t index = 0; index < queries.size() && index < 3; ++index) {
    if (auto photo = search.tryEach(search.look(commonsURLs(services, queries[index])))) {
      return found(photo, "commons: " + queries[index]);
    }
    search.pause(pauseAfterCommonsQuery);
  }

  for (std::size_t index = 0; index < queries.size() && index < 2; ++index) {
    if (auto photo = search.tryEach(search.look(openverseURLs(services, queries[index])), false)) {
      return found(photo, "openverse: " + queries[index]);
    }
  }
  return search.nothing();
}

}  // namespace vg
