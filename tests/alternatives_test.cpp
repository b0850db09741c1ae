/*
 * Checks which searches are made for a question's other pictures and how their results are
 * gathered. Each case of the table sets up a local Commons and Openverse, either answering with
 * listed files or refusing connections, and runs addOtherPictures on a list that may already hold
 * pictures. The list is then compared in order, together with the number of requests that reached
 * the server and the failure returned. The cases fix a limit of seven, no address twice, and a
 * failure reported only when the list stays empty.
 */
#include "alternatives.h"

#include <gtest/gtest.h>

#include "fetch.h"
#include "web_support.h"

namespace vg {
namespace {

using Names = std::vector<std::string>;

TEST(OtherPictureSearches, TheCommonsAndOpenverseSearchesOfTheFirstPhrase) {
  std::vector<std::string> labels;
  for (const SearchStep& step : otherPictureSearches("Widget", Topic::Generic)) labels.push_back(step.Label);
  EXPECT_EQ(labels, (Names{"commons: Widget photograph", "openverse: Widget photograph"}));
}

// The other pictures of a question "Widget" from its Commons search, then
// its Openverse search, each answering with files named in the case (a
// service that refuses every connection where it has none), on top of
// those it had before; the question's own picture is "own.jpg". Each
// picture is shown as its search ("b" for one it had before, "c", "o") and
// its file's name.
TEST(AddOtherPictures, AtMostSevenEachOnceNeverTheOwnAndAFailureOnlyWhenNoneCame) {
  // The service whose failure must be returned, or None where the call has to return no error.
  enum class Failed { None, Commons, Openverse };
  const struct {
    const char* what;
    Names before;
    // Without a value the service refuses connections, which is what a bare {} in the table means.
    // That differs from an empty Names, which would be an answer with no results.
    std::optional<Names> commons, openverse;
    Names others;
    // Counts only what reaches the local server. A refused connection is not in it, so the case
    // with two failures expects 0.
    std::size_t requests;
    Failed failure;
  } cases[] = {
      {"more than seven offered",
       {},
       Names{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"},
       Names{"6.jpg", "7.jpg", "8.jpg"},
       {"c 1.jpg", "c 2.jpg", "c 3.jpg", "c 4.jpg", "c 5.jpg", "o 6.jpg", "o 7.jpg"},
       2,
       Failed::None},
      {"seven from Commons: Openverse is not asked",
       {},
       Names{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg"},
       Names{"9.jpg"},
       {"c 1.jpg", "c 2.jpg", "c 3.jpg", "c 4.jpg", "c 5.jpg", "c 6.jpg", "c 7.jpg"},
       1,
       Failed::None},
      {"seven already: nothing is asked",
       {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg"},
       Names{"8.jpg"},
       Names{"9.jpg"},
       {"b 1.jpg", "b 2.jpg", "b 3.jpg", "b 4.jpg", "b 5.jpg", "b 6.jpg", "b 7.jpg"},
       0,
       Failed::None},
      {"each address once, never the question's own",
       {"1.jpg"},
       Names{"own.jpg", "1.jpg", "2.jpg"},
       Names{"2.jpg", "own.jpg", "3.jpg", "1.jpg"},
       {"b 1.jpg", "c 2.jpg", "o 3.jpg"},
       2,
       Failed::None},
      {"a failure after others came is no failure", {}, Names{"1.jpg"}, {}, {"c 1.jpg"}, 1, Failed::None},
      {"a failed search before others came is none either",
       {},
       {},
       Names{"1.jpg"},
       {"o 1.jpg"},
       1,
       Failed::None},
      {"nothing new came: the failure", {}, Names{"own.jpg"}, {}, {}, 1, Failed::Openverse},
      {"two failures: the first", {}, {}, {}, {}, 0, Failed::Commons},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New services for each case, so that the request count starts at zero and no earlier answer
    // is left.
    test::LocalServices local;
    const std::string files = local.server.url() + "/files/";
    const auto urls = [&files](const Names& names) {
      Names made;
      for (const std::string& name : names) made.push_back(files + name);
      return made;
    };
    if (c.commons) {
      local.server.reply(test::commonsSearchTarget("Widget photograph"),
                         test::Reply{200, test::commonsAnswer(urls(*c.commons))});
    } else {
      local.addresses.Commons = test::refusedAddress();
    }
    if (c.openverse) {
      nlohmann::json results = nlohmann::json::array();
      for (const std::string& url : urls(*c.openverse)) results.push_back(test::openverseResult(url));
      local.server.reply("/v1/images/?category=photograph&page_size=8&q=Widget+photograph",
                         test::Reply{200, nlohmann::json{{"results", results}}.dump()});
    } else {
      local.addresses.Openverse = test::refusedAddress();
    }
    std::vector<LabelledCandidate> others;
    // The label "before" shows as "b" in the comparison below.
    for (const std::string& url : urls(c.before)) others.push_back({"before", {.URL = url}});

    // `others` is both input and output: new pictures are added behind those already there. In the
    // first case five from Commons and two of the three from Openverse reach seven, so 8.jpg is
    // left out.
    const std::optional<Error> failure = addOtherPictures(
        local.services(), otherPictureSearches("Widget", Topic::Generic), false, files + "own.jpg", others);

    Names shown;
    for (const LabelledCandidate& other : others) {
      // Cuts off the server's address, whose port differs between runs, so that "c 1.jpg" can
      // stand in the table.
      const std::string name = other.Picked.URL.substr(files.size());
      shown.push_back(other.Source.substr(0, 1) + " " + name);
    }
    EXPECT_EQ(shown, c.others);
    EXPECT_EQ(local.server.requests().size(), c.requests);
    // Has to stop the test when it fails, because the lines below read the error.
    ASSERT_EQ(failure.has_value(), c.failure != Failed::None);
    if (!failure) continue;
    EXPECT_TRUE(isNetworkFailure(*failure)) << failure->text();
    const std::string& service =
        c.failure == Failed::Commons ? local.addresses.Commons : local.addresses.Openverse;
    // The path of the error starts with the address asked, which tells the two services apart. The
    // slash keeps one port from matching a longer one that begins with the same digits.
    EXPECT_TRUE(failure->Path.starts_with(service + "/")) << failure->text();
  }
}

}  // namespace
}  // namespace vg
