// One step of a photo search: what it asks of which service, how its
// source label reads, and how long the search pauses after it when it
// finds nothing. The photo search walks them (photo.h); a run keeps those
// left for other pictures (context.h).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vg {

// What one step of the ladder asks.
enum class Lookup {
  PokeAPIArt,       // the official artwork of the Pokémon named Request
  LeadImage,        // the lead image of the Wikipedia page titled Request
  WikipediaSearch,  // the lead image of the first Wikipedia search hit for Request
  CommonsSearch,    // the files of a Commons search for Request
  OpenverseSearch,  // the photographs of an Openverse search for Request
  // The pictures of a Wikidata item: Request holds their Commons file
  // titles ("File:A.jpg|File:B.jpg"), asked for in one request.
  ItemPictures,
  // The lead image of the article titled Request on the Wikipedia at Wiki
  // (an item's article in the answer language), of an article proper.
  ItemArticle,
};

struct SearchStep {
  Lookup Kind = Lookup::LeadImage;
  std::string Request;  // the name, title or phrase asked
  // The source label of what the step finds ("commons: Paris"); for a
  // Wikipedia search, the label's start, the hit's title following it.
  std::string Label;
  // The pause after the step when it found nothing, none when zero. A
  // Wikipedia search without a usable hit asked for no picture and does
  // not pause.
  std::chrono::milliseconds PauseAfter{0};
  // For a Wikipedia search: a hit is used only when its lower-cased title
  // holds one of these; every hit when empty.
  std::vector<std::string> HitMustHold = {};
  // Whether a failed download may be the network's failure. The
  // photographers' own hosts that Openverse points to are often gone for
  // good, and their failures say nothing of the network.
  bool DownloadsTellOfNetwork = true;
  // For an item's article: the address of its Wikipedia.
  std::string Wiki = {};
  // A step only for other pictures to choose from, which the walk passes
  // over (the Commons files that depict an item).
  bool OthersOnly = false;
};

}  // namespace vg
