// The photo search for an answer written in another language than
// English: Wikidata names the item the answer means, and the search asks
// by the item's English name as an English host's answer would be asked
// (PokeAPI, the planned titles with the reference tables, the Commons
// photograph searches), then for the item's own pictures, the lead image
// of its article in the answer language, the searches of its English
// name, and last the whole English ladder of the answer as written.
#pragma once

#include <string>
#include <string_view>

#include "photo.h"
#include "wikidata.h"

namespace vg {

// The plan for `answer` of `topic`, written in `language`, whose item is
// `item`: the steps that ask by the English name, the item's pictures
// ("wikidata: Q243 Eiffeltoren"), its article's lead image on
// `wikipedia` ("wikipedia (nl): Eiffeltoren"), the searches of the English
// name, then photoSearchPlan of the answer; a step that asks what an
// earlier one asked is left out. Other pictures come first from the
// item's pictures and the Commons files that depict it, then from the
// searches of its English name (of the answer without one).
SearchPlan itemSearchPlan(const std::string& answer, Topic topic, const WikidataItem& item,
                          std::string_view language, const std::string& wikipedia);

// The plan for a question's `answer` of `topic` written in `language`:
// photoSearchPlan of the answer for English, without a request; otherwise
// itemSearchPlan when Wikidata names an item (see findItem), else
// photoSearchPlan, with Wikidata's failure as its Trouble when it could
// not be heard.
SearchPlan planPhotoSearch(const Services& services, const SleepFunction& sleep, const std::string& answer,
                           Topic topic, std::string_view language);

}  // namespace vg
