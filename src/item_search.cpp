// Photo searches through Wikidata.
#include "item_search.h"

#include <algorithm>

#include "language.h"
#include "text.h"

namespace vg {

namespace {

// A plan put together from parts, each step once.
class PlanBuilder {
 public:
  explicit PlanBuilder(SearchPlan& plan) : plan_(plan) {}

  // Adds `step` unless an earlier step asks the same; its place, or
  // nothing when it was left out.
  std::optional<std::size_t> add(SearchStep step) {
    const auto same = [&step](const SearchStep& earlier) {
      return earlier.Kind == step.Kind && earlier.Request == step.Request && earlier.Wiki == step.Wiki &&
             earlier.OthersOnly == step.OthersOnly;
    };
    if (std::any_of(plan_.Steps.begin(), plan_.Steps.end(), same)) return std::nullopt;
    plan_.Steps.push_back(std::move(step));
    return plan_.Steps.size() - 1;
  }

  // Adds the steps of `part` from `from` to `to`, and those of its steps
  // for other pictures that were added when `others`.
  void add(const SearchPlan& part, std::size_t from, std::size_t to, bool others) {
    for (std::size_t index = from; index < to; ++index) {
      const std::optional<std::size_t> place = add(part.Steps[index]);
      const bool forOthers =
          std::find(part.OthersFrom.begin(), part.OthersFrom.end(), index) != part.OthersFrom.end();
      if (place && others && forOthers) plan_.OthersFrom.push_back(*place);
    }
  }

  void addForOthers(SearchStep step) {
    if (const std::optional<std::size_t> place = add(std::move(step))) plan_.OthersFrom.push_back(*place);
  }

 private:
  SearchPlan& plan_;
};

}  // namespace

SearchPlan itemSearchPlan(const std::string& answer, Topic topic, const WikidataItem& item,
                          std::string_view language, const std::string& wikipedia) {
  SearchPlan plan;
  plan.FlagPictures = topic == Topic::Flag;
  PlanBuilder builder(plan);
  const SearchPlan written = photoSearchPlan(answer, topic);
  const std::optional<SearchPlan> inEnglish =
      item.EnglishName.empty() ? std::nullopt : std::optional(photoSearchPlan(item.EnglishName, topic));
  const std::string itemLabel = "wikidata: " + item.Id + " " + item.Label;

  if (inEnglish) builder.add(*inEnglish, 0, inEnglish->SearchesFrom, false);
  if (!item.Pictures.empty()) {
    std::vector<std::string> titles;
    for (const std::string& file : item.Pictures) titles.push_back("File:" + file);
    builder.addForOthers({Lookup::ItemPictures, joinedWith(titles, "|"), itemLabel, pauseAfterCommonsQuery});
  }
  SearchStep depicting{Lookup::CommonsSearch, "haswbstatement:P180=" + item.Id,
                       "commons: depicts " + item.Id + " " + item.Label};
  depicting.OthersOnly = true;
  builder.addForOthers(std::move(depicting));
  if (!item.ArticleTitle.empty()) {
    SearchStep article{Lookup::ItemArticle, item.ArticleTitle,
                       "wikipedia (" + std::string(language) + "): " + item.ArticleTitle, pauseAfterTitle};
    article.Wiki = wikipedia;
    builder.add(std::move(article));
  }
  plan.SearchesFrom = plan.Steps.size();
  if (inEnglish) builder.add(*inEnglish, inEnglish->SearchesFrom, inEnglish->Steps.size(), true);
  builder.add(written, 0, written.Steps.size(), !inEnglish);
  return plan;
}

SearchPlan planPhotoSearch(const Services& services, const SleepFunction& sleep, const std::string& answer,
                           Topic topic, std::string_view language) {
  if (language == english) return photoSearchPlan(answer, topic);
  Result<std::optional<WikidataItem>> item = findItem(services, sleep, answer, language, topic);
  if (item && *item) {
    return itemSearchPlan(answer, topic, **item, language,
                          wikipediaOf(services.Addresses.Wikipedias, language));
  }
  SearchPlan plan = photoSearchPlan(answer, topic);
  if (!item) plan.Trouble = std::move(item.error());
  return plan;
}

}  // namespace vg
