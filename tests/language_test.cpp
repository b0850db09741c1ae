/*
 * Checks how a system locale becomes a language code, and how a code becomes a name to show and a
 * Wikipedia address.
 */
#include "language.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

TEST(Language, OfTheSystemsLocale) {
  const struct {
    std::string locale, language;
  } cases[] = {
      {"nl_BE.UTF-8", "nl"}, {"de_DE@euro", "de"}, {"sv", "sv"},      {"pt-BR", "pt"}, {"nb_NO.UTF-8", "nb"},
      {"fur_IT", "fur"},     {"C", "en"},          {"C.UTF-8", "en"}, {"POSIX", "en"}, {"", "en"},
      {"english", "en"},     {"1a_BE", "en"},      {"en_GB", "en"},   {"_nl", "en"},   {"nl_BE UTF-8", "nl"},
  };
  // The code ends at the first separator; what does not fit the form, such as "english" or
  // "1a_BE", falls back to "en".
  for (const auto& c : cases) EXPECT_EQ(languageOfLocale(c.locale), c.language) << c.locale;
}

TEST(Language, NamesAndWikipedias) {
  EXPECT_EQ(languageName("nl"), "Dutch (nl)");
  EXPECT_EQ(languageName("zh-yue"), "zh-yue");
  EXPECT_EQ(wikipediaOf("https://{lang}.wikipedia.org", "nl"), "https://nl.wikipedia.org");
  // Norwegian Bokmål's Wikipedia is "no".
  EXPECT_EQ(wikipediaOf("https://{lang}.wikipedia.org", "nb"), "https://no.wikipedia.org");
  EXPECT_EQ(wikipediaOf("https://127.0.0.1:4433/{lang}", "zh-yue"), "https://127.0.0.1:4433/zh-yue");
}

}  // namespace
}  // namespace vg
