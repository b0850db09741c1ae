// The ladder of the photo search.
#include "photo.h"

#include <algorithm>
#include <set>

#include "decode.h"
#include "hints.h"
#include "text.h"

namespace vg {

SearchPlan photoSearchPlan(const std::string& answer, Topic topic) {
  SearchPlan plan;
  plan.FlagPictures = topic == Topic::Flag;
  std::vector<SearchStep>& steps = plan.Steps;
  if (topic == Topic::Pokemon) steps.push_back({Lookup::PokeAPIArt, answer, "pokeapi: " + answer});
  for (const std::string& title : titlesFor(answer, topic)) {
    steps.push_back({Lookup::LeadImage, title, "wikipedia: " + title, pauseAfterTitle});
  }
  const std::vector<std::string> queries = searchQueries(answer, topic);
  if (topic == Topic::CapitalCity || topic == Topic::Country) {
    for (const std::string& query : queries) {
      steps.push_back(
          {Lookup::CommonsSearch, query + " photograph", "commons: " + query, pauseAfterPhotographQuery});
    }
  }
  // A search hit for a fish word often names something else (a market, a
  // town): it must name a fish or the answer itself.
  const std::vector<std::string> fishHits =
      isFishTopic(topic) ? std::vector<std::string>{"fish", lower(trim(answer))} : std::vector<std::string>{};
  const auto first = [&queries](std::size_t most) { return std::min(most, queries.size()); };
  plan.SearchesFrom = steps.size();
  for (std::size_t index = 0; index < first(3); ++index) {
    steps.push_back({Lookup::WikipediaSearch, queries[index], "wikipedia: ", pauseAfterTitle, fishHits});
  }
  for (std::size_t index = 0; index < first(3); ++index) {
    if (index == 0) plan.OthersFrom.push_back(steps.size());
    steps.push_back(
        {Lookup::CommonsSearch, queries[index], "commons: " + queries[index], pauseAfterCommonsQuery});
  }
  for (std::size_t index = 0; index < first(2); ++index) {
    if (index == 0) plan.OthersFrom.push_back(steps.size());
    steps.push_back({Lookup::OpenverseSearch,
                     queries[index],
                     "openverse: " + queries[index],
                     std::chrono::milliseconds(0),
                     {},
                     false});
  }
  return plan;
}

Result<std::vector<Candidate>> searchCandidates(const Services& services, const SearchStep& step,
                                                bool flagPictures) {
  switch (step.Kind) {
    case Lookup::CommonsSearch: return commonsURLs(services, step.Request, flagPictures);
    case Lookup::OpenverseSearch: return openverseURLs(services, step.Request, flagPictures);
    case Lookup::ItemPictures: {
      std::vector<std::string> titles;
      for (const std::string_view title : partsOf(step.Request, '|')) titles.emplace_back(title);
      return commonsFiles(services, titles, flagPictures);
    }
    default: return std::vector<Candidate>{};
  }
}

Result<Picture> takePhoto(WebClient& client, const std::string& url) {
  auto bytes = client.download(url);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (bytes->size() < smallestCandidateBytes) {
    return std::unexpected(Error::failed("use", url, "it is too small to be a photo"));
  }
  auto picture = decodeAndFit(*bytes);
  if (!picture) return std::unexpected(Error::failed("decode", url, std::string(notAPhoto)));
  return std::move(*picture);
}

namespace {

// One walk of a plan: the lookups' failures, the URLs downloaded so far,
// and whether the last lookup reached its host.
class Search {
 public:
  Search(const Services& services, const SleepFunction& sleep, const SearchPlan& plan)
      : services_(services), sleep_(sleep), flagPictures_(plan.FlagPictures), trouble_(plan.Trouble) {}

  // The candidates of `step`, each labelled; nothing when the step asked
  // for no picture (a Wikipedia search without a usable hit).
  std::optional<std::vector<LabelledCandidate>> candidatesOf(const SearchStep& step) {
    std::vector<LabelledCandidate> candidates;
    switch (step.Kind) {
      case Lookup::PokeAPIArt:
        candidates.push_back(
            {step.Label, pokeAPICandidate(look(pokeAPIOfficialArt(services_, step.Request)))});
        break;
      case Lookup::LeadImage: candidates.push_back({step.Label, leadImage(step.Request)}); break;
      case Lookup::WikipediaSearch: {
        const std::string title = look(wikiSearchTitle(services_, step.Request));
        if (title.empty() || (!step.HitMustHold.empty() && !containsAny(lower(title), step.HitMustHold))) {
          return std::nullopt;
        }
        candidates.push_back({step.Label + title, leadImage(title)});
        break;
      }
      case Lookup::ItemArticle: {
        const std::string url = look(articleLeadImage(services_, step.Wiki, step.Request, flagPictures_));
        candidates.push_back({step.Label, leadImageCandidate(services_, url, step.Wiki)});
        break;
      }
      case Lookup::CommonsSearch:
      case Lookup::OpenverseSearch:
      case Lookup::ItemPictures:
        for (Candidate& candidate : look(searchCandidates(services_, step, flagPictures_))) {
          candidates.push_back({step.Label, std::move(candidate)});
        }
        break;
    }
    return candidates;
  }

  // The fitted photo of `candidate`, or nothing; its URL tried at most
  // once a search. A failed download is noted when it may tell of the
  // network.
  std::optional<Picture> take(const Candidate& candidate, bool tellsOfNetwork) {
    if (candidate.URL.empty() || !tried_.insert(candidate.URL).second) return std::nullopt;
    auto picture = takePhoto(services_.Client, candidate.URL);
    if (picture) return std::move(*picture);
    if (tellsOfNetwork) note(picture.error());
    return std::nullopt;
  }

  bool tried(const Candidate& candidate) const { return tried_.contains(candidate.URL); }

  // Pauses after a step, unless the last lookup found its host resting:
  // no more requests go to it for a while, and the ladder goes on at once.
  void pause(std::chrono::milliseconds duration) {
    if (reached_ && duration.count() > 0) sleep_(duration);
  }

  // What the search ends with when nothing passed: no photo, or the first
  // network failure when there was one.
  Result<PhotoSearch> nothing() const {
    if (trouble_) return std::unexpected(*trouble_);
    return PhotoSearch{};
  }

 private:
  // The value a lookup gave, or its empty value after noting the failure.
  template <class T>
  T look(Result<T> looked) {
    reached_ = looked.has_value() || !services_.Client.rests(looked.error().Path);
    if (looked) return std::move(*looked);
    note(looked.error());
    return T();
  }

  Candidate leadImage(const std::string& title) {
    return leadImageCandidate(services_, look(wikiLeadImage(services_, title, flagPictures_)));
  }

  void note(const Error& error) {
    if (!trouble_ && isNetworkFailure(error)) trouble_ = error;
  }

  const Services& services_;
  const SleepFunction& sleep_;
  bool flagPictures_;
  std::optional<Error> trouble_;
  std::set<std::string> tried_;
  bool reached_ = true;
};

}  // namespace

Result<PhotoSearch> findPhoto(const Services& services, const SleepFunction& sleep, const SearchPlan& plan,
                              std::size_t others) {
  Search search(services, sleep, plan);
  for (std::size_t index = 0; index < plan.Steps.size(); ++index) {
    const SearchStep& step = plan.Steps[index];
    if (step.OthersOnly) continue;
    auto candidates = search.candidatesOf(step);
    if (!candidates) continue;
    for (auto it = candidates->begin(); it != candidates->end(); ++it) {
      auto picture = search.take(it->Picked, step.DownloadsTellOfNetwork);
      if (!picture) continue;
      PhotoSearch found{FoundPhoto{std::move(*picture), std::move(*it)}, {}};
      for (++it; it != candidates->end() && found.Others.size() < others; ++it) {
        if (!it->Picked.URL.empty() && !search.tried(it->Picked)) found.Others.push_back(std::move(*it));
      }
      if (others > 0) {
        for (const std::size_t later : plan.OthersFrom) {
          if (later > index || plan.Steps[later].OthersOnly) found.MoreOthers.push_back(plan.Steps[later]);
        }
      }
      return found;
    }
    search.pause(step.PauseAfter);
  }
  return search.nothing();
}

}  // namespace vg
