// Guessing a question's topic, and the words of the host's languages that
// the guess knows besides English.
#include "topic.h"

#include <string>

#include "text.h"

namespace vg {
namespace {

// What a word of the host's language says about a question, as bits, so
// that a compound ("zoetwatervis", freshwater fish) says two things at once.
using Meanings = unsigned;
// Each basic meaning has a bit of its own, so `languageMeanings` can collect several in one number
// with `|` and `contextOf` can test them one by one. A new meaning needs a bit that none of these
// uses.
constexpr Meanings capital = 1u << 0;
constexpr Meanings country = 1u << 1;
constexpr Meanings flag = 1u << 2;
constexpr Meanings fish = 1u << 3;
constexpr Meanings freshwater = 1u << 4;
constexpr Meanings saltwater = 1u << 5;
constexpr Meanings sport = 1u << 6;
// The two compounds are unions, not bits of their own: `freshwater` is 16 and `fish` is 8, so this
// is 24. A word marked with it therefore answers yes both when asked about fish and when asked
// about fresh water.
constexpr Meanings freshwaterFish = freshwater | fish;
constexpr Meanings saltwaterFish = saltwater | fish;

// One row of the table below, filled by position, so the order of the fields matters to every row.
// A word that several languages share needs a row for each of them, as "land" has for Dutch,
// German and Swedish.
struct LanguageWord {
  // It has to be the bare code without a hyphenated part, because `languageMeanings` cuts that
  // part off before it compares: a row for "pt-br" would never be reached.
  std::string_view language;  // Wikipedia language code
  Meanings meanings;
  // The searched text is lower-cased and composed before the comparison but this word is used as
  // it stands, so accented letters must be entered in their precomposed form.
  std::string_view word;  // lower case; a phrase has one space between its words
};

// The usual forms of each word: plurals, the definite forms of Swedish, the
// cases of Polish and German that titles and clues use. A compound that
// names a kind of fish says both halves. The saltwater words include the
// adjectives for "of the sea" (marino, morskie): they count only where a
// fish is named as well.
constexpr LanguageWord languageWords[] = {
    {"nl", capital, "hoofdstad"},
    {"nl", capital, "hoofdsteden"},
    {"nl", country, "land"},
    {"nl", country, "landen"},
    {"nl", flag, "vlag"},
    {"nl", flag, "vlaggen"},
    {"nl", fish, "vis"},
    {"nl", fish, "vissen"},
    {"nl", fish, "vissoort"},
    {"nl", fish, "vissoorten"},
    {"nl", freshwater, "zoetwater"},
    {"nl", freshwaterFish, "zoetwatervis"},
    {"nl", freshwaterFish, "zoetwatervissen"},
    {"nl", saltwater, "zoutwater"},
    {"nl", saltwaterFish, "zoutwatervis"},
    {"nl", saltwaterFish, "zoutwatervissen"},
    {"nl", saltwaterFish, "zeevis"},
    {"nl", saltwaterFish, "zeevissen"},
    {"nl", sport, "sport"},
    {"nl", sport, "sporten"},

    {"de", capital, "hauptstadt"},
    {"de", capital, "hauptstädte"},
    {"de", capital, "hauptstädten"},
    {"de", country, "land"},
    {"de", country, "landes"},
    {"de", country, "länder"},
    {"de", country, "ländern"},
    {"de", country, "staat"},
    {"de", country, "staaten"},
    {"de", flag, "flagge"},
    {"de", flag, "flaggen"},
    {"de", flag, "fahne"},
    {"de", flag, "fahnen"},
    {"de", fish, "fisch"},
    {"de", fish, "fische"},
    {"de", fish, "fischart"},
    {"de", fish, "fischarten"},
    {"de", freshwater, "süßwasser"},
    {"de", freshwater, "süsswasser"},
    {"de", freshwaterFish, "süßwasserfisch"},
    {"de", freshwaterFish, "süßwasserfische"},
    {"de", freshwaterFish, "süsswasserfisch"},
    {"de", freshwaterFish, "süsswasserfische"},
    {"de", saltwater, "salzwasser"},
    {"de", saltwater, "meerwasser"},
    {"de", saltwaterFish, "salzwasserfisch"},
    {"de", saltwaterFish, "salzwasserfische"},
    {"de", saltwaterFish, "meeresfisch"},
    {"de", saltwaterFish, "meeresfische"},
    {"de", sport, "sport"},
    {"de", sport, "sportart"},
    {"de", sport, "sportarten"},

    {"fr", capital, "capitale"},
    {"fr", capital, "capitales"},
    {"fr", country, "pays"},
    {"fr", country, "nation"},
    {"fr", country, "nations"},
    {"fr", flag, "drapeau"},
    {"fr", flag, "drapeaux"},
    {"fr", fish, "poisson"},
    {"fr", fish, "poissons"},
    {"fr", freshwater, "eau douce"},
    {"fr", saltwater, "eau de mer"},
    {"fr", saltwater, "eau salée"},
    {"fr", saltwater, "de mer"},
    {"fr", saltwater, "marin"},
    {"fr", saltwater, "marins"},
    {"fr", sport, "sport"},
    {"fr", sport, "sports"},

    {"es", capital, "capital"},
    {"es", capital, "capitales"},
    {"es", country, "país"},
    {"es", country, "países"},
    {"es", country, "nación"},
    {"es", country, "naciones"},
    {"es", flag, "bandera"},
    {"es", flag, "banderas"},
    {"es", fish, "pez"},
    {"es", fish, "peces"},
    {"es", fish, "pescado"},
    {"es", fish, "pescados"},
    {"es", freshwater, "agua dulce"},
    {"es", saltwater, "agua salada"},
    {"es", saltwater, "agua de mar"},
    {"es", saltwater, "marino"},
    {"es", saltwater, "marinos"},
    {"es", sport, "deporte"},
    {"es", sport, "deportes"},

    {"it", capital, "capitale"},
    {"it", capital, "capitali"},
    {"it", country, "paese"},
    {"it", country, "paesi"},
    {"it", country, "nazione"},
    {"it", country, "nazioni"},
    {"it", flag, "bandiera"},
    {"it", flag, "bandiere"},
    {"it", fish, "pesce"},
    {"it", fish, "pesci"},
    {"it", freshwater, "acqua dolce"},
    {"it", saltwater, "acqua salata"},
    {"it", saltwater, "acqua di mare"},
    {"it", saltwater, "marino"},
    {"it", saltwater, "marini"},
    {"it", sport, "sport"},

    {"pl", capital, "stolica"},
    {"pl", capital, "stolice"},
    {"pl", capital, "stolicy"},
    {"pl", capital, "stolic"},
    {"pl", capital, "stolicą"},
    {"pl", capital, "stolicę"},
    {"pl", capital, "stolicach"},
    {"pl", country, "kraj"},
    {"pl", country, "kraje"},
    {"pl", country, "kraju"},
    {"pl", country, "krajów"},
    {"pl", country, "krajach"},
    {"pl", country, "państwo"},
    {"pl", country, "państwa"},
    {"pl", country, "państw"},
    {"pl", country, "państwie"},
    {"pl", country, "państwach"},
    {"pl", flag, "flaga"},
    {"pl", flag, "flagi"},
    {"pl", flag, "flag"},
    {"pl", flag, "flagę"},
    {"pl", fish, "ryba"},
    {"pl", fish, "ryby"},
    {"pl", fish, "ryb"},
    {"pl", fish, "rybę"},
    {"pl", fish, "rybach"},
    {"pl", freshwater, "słodkowodna"},
    {"pl", freshwater, "słodkowodne"},
    {"pl", freshwater, "słodkowodny"},
    {"pl", freshwater, "słodkowodnych"},
    {"pl", saltwater, "morska"},
    {"pl", saltwater, "morskie"},
    {"pl", saltwater, "morski"},
    {"pl", saltwater, "morskich"},
    {"pl", saltwater, "słonowodna"},
    {"pl", saltwater, "słonowodne"},
    {"pl", saltwater, "słonowodnych"},
    {"pl", sport, "sport"},
    {"pl", sport, "sporty"},
    {"pl", sport, "sportu"},
    {"pl", sport, "sportów"},
    {"pl", sport, "sporcie"},

    {"pt", capital, "capital"},
    {"pt", capital, "capitais"},
    {"pt", country, "país"},
    {"pt", country, "países"},
    {"pt", country, "nação"},
    {"pt", country, "nações"},
    {"pt", flag, "bandeira"},
    {"pt", flag, "bandeiras"},
    {"pt", fish, "peixe"},
    {"pt", fish, "peixes"},
    {"pt", freshwater, "água doce"},
    {"pt", saltwater, "água salgada"},
    {"pt", saltwater, "água do mar"},
    {"pt", saltwater, "marinho"},
    {"pt", saltwater, "marinhos"},
    {"pt", sport, "esporte"},
    {"pt", sport, "esportes"},
    {"pt", sport, "desporto"},
    {"pt", sport, "desportos"},

    {"sv", capital, "huvudstad"},
    {"sv", capital, "huvudstaden"},
    {"sv", capital, "huvudstäder"},
    {"sv", capital, "huvudstäderna"},
    {"sv", country, "land"},
    {"sv", country, "landet"},
    {"sv", country, "länder"},
    {"sv", country, "länderna"},
    {"sv", flag, "flagga"},
    {"sv", flag, "flaggan"},
    {"sv", flag, "flaggor"},
    {"sv", fish, "fisk"},
    {"sv", fish, "fisken"},
    {"sv", fish, "fiskar"},
    {"sv", fish, "fiskarna"},
    {"sv", fish, "fiskart"},
    {"sv", fish, "fiskarter"},
    {"sv", freshwater, "sötvatten"},
    {"sv", freshwaterFish, "sötvattensfisk"},
    {"sv", freshwaterFish, "sötvattensfiskar"},
    {"sv", freshwaterFish, "sötvattenfisk"},
    {"sv", freshwaterFish, "sötvattenfiskar"},
    {"sv", saltwater, "saltvatten"},
    {"sv", saltwaterFish, "saltvattensfisk"},
    {"sv", saltwaterFish, "saltvattensfiskar"},
    {"sv", saltwaterFish, "havsfisk"},
    {"sv", saltwaterFish, "havsfiskar"},
    {"sv", sport, "sport"},
    {"sv", sport, "sporter"},
    {"sv", sport, "idrott"},
    {"sv", sport, "idrotter"},
};

// What the words of `language` (the part of the code before a hyphen) that
// stand whole in `text` say (see containsWord), so Dutch "land" is found
// in "welk land" but not in "nederland" or "landmark".
Meanings languageMeanings(std::string_view text, std::string_view language) {
  // Without a hyphen `find` gives `npos` and `substr` keeps the whole code. "pt-br" becomes "pt"
  // and uses the Portuguese rows; "zh-yue" becomes "zh", which has no rows.
  language = language.substr(0, language.find('-'));
  bool known = false;
  // Looking for the language first spares the text normalisation and the word searches for a
  // language without rows, such as the default "en".
  for (const auto& row : languageWords) known = known || row.language == language;
  // Zero makes each `says` test in `contextOf` false, which leaves only the English words to
  // decide.
  if (!known) return 0;

  // A name written decomposed ("u" and a combining diaeresis) reads as the
  // table's precomposed "ü".
  const std::string composed = nfc(text);
  Meanings found = 0;
  for (const auto& row : languageWords) {
    // A row is skipped when all its bits are already found, since it could add nothing. After
    // "vis" has set 8, "vissen" (8) is skipped, but "zoetwatervis" (24) is still searched, because
    // 8 & 24 is 8 and not 24. Comparing with the whole mask, not just with zero, is what keeps
    // such compounds in play.
    if (row.language != language || (found & row.meanings) == row.meanings) continue;
    // Because only whole words count, "vis" is not found inside "zoetwatervis"; the compound needs
    // its own row to say anything.
    if (containsWord(composed, row.word)) found |= row.meanings;
  }
  return found;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run and the caller has
// nothing to keep alive. The switch has no default, which lets a compiler warn when a new topic is
// left out.
std::string_view topicWord(Topic topic) {
  switch (topic) {
    case Topic::Pokemon: return "pokemon";
    case Topic::FamilyGuy: return "family_guy";
    case Topic::Simpsons: return "simpsons";
    case Topic::Flag: return "flag";
    case Topic::FreshwaterFish: return "freshwater_fish";
    case Topic::SaltwaterFish: return "saltwater_fish";
    case Topic::Fish: return "fish";
    case Topic::CapitalCity: return "capital_city";
    case Topic::Country: return "country";
    case Topic::Sport: return "sport";
    case Topic::Generic: return "generic";
  }
  // Reached only by a value that is none of the enumerators, for example one made by a cast;
  // without it the function would end without returning a value.
  return "generic";
}

// The topics are compared by name, so the answer does not depend on their order in the
// enumeration.
bool isFishTopic(Topic topic) {
  return topic == Topic::Fish || topic == Topic::FreshwaterFish || topic == Topic::SaltwaterFish;
}

// Path and clue are searched as one lower-case text, and the first test that fits decides. The
// order of the tests is therefore part of the result: moving one changes the topic of questions
// that fit several.
Topic contextOf(std::string_view path, std::string_view clue, std::string_view language) {
  std::string joined(path);
  // The space keeps the path's last word and the clue's first apart. A path ending in "land" and a
  // clue starting with "vis" would otherwise read "landvis", in which neither is a whole word.
  joined += ' ';
  joined += clue;
  // Lower-casing happens once, here, for both searches: the English words below and the table's
  // words are all in lower case and are compared exactly.
  const std::string text = lower(joined);
  const auto has = [&text](std::string_view part) { return text.find(part) != std::string::npos; };
  const Meanings meanings = languageMeanings(text, language);
  // True when any bit of the mask is set, so it is meant for single meanings: asked for
  // `freshwaterFish` it would already say yes to a fish alone. That is why the water and the fish
  // are tested separately below.
  const auto says = [meanings](Meanings meaning) { return (meanings & meaning) != 0; };

  // An English and a local word may complete each other: "fish" in the path and "zoetwater" in a
  // Dutch clue together give FreshwaterFish.
  const bool fishNamed = has("fish") || says(fish);
  // Names of shows and games go before the general words, so a Pokemon question that mentions a
  // fish or a city keeps its own topic.
  if (has("pokemon") || has("pok\u00e9mon")) return Topic::Pokemon;
  if (has("family guy")) return Topic::FamilyGuy;
  if (has("simpsons") || has("simpson")) return Topic::Simpsons;
  // Tested before country and capital, since a flag question often names one: "flag of which
  // country" is Flag.
  if (has("flag") || says(flag)) return Topic::Flag;
  // Water counts only together with a fish: "salt lake city" names none, passes both water tests
  // and ends as CapitalCity. A text with both kinds of water and a fish is FreshwaterFish, as this
  // test comes first.
  if ((has("fresh") || says(freshwater)) && fishNamed) return Topic::FreshwaterFish;
  if ((has("salt") || says(saltwater)) && fishNamed) return Topic::SaltwaterFish;
  if (fishNamed || has("type of fish")) return Topic::Fish;
  // Comes before country so that "capital of which country" is CapitalCity. "cities" is listed
  // because it does not contain "city", whereas "capitals" is already covered by "capital".
  if (has("capital") || has("cities") || has("city") || says(capital)) return Topic::CapitalCity;
  // "nation" is also found inside "national", so "national sport" is Country and does not reach
  // the sport test.
  if (has("country") || has("countries") || has("nation") || says(country)) return Topic::Country;
  if (has("sport") || says(sport)) return Topic::Sport;
  // Empty path and clue end here too, as the joined text is then a single space.
  return Topic::Generic;
}

}  // namespace vg
