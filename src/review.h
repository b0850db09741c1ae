// The review page: one self-contained HTML file beside the output folder
// that shows every question of a run as a card (its picture or song, clue,
// answer, where the picture came from and who made it under which
// licence), so that a quiz host can check them all at a glance in a
// browser; and the credits of its photos, on the page and in a text file
// beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "credit.h"
#include "outcome.h"

namespace vg {

struct Item;
struct QuestionOutcome;
struct SongOutcome;

// One question of the run as the page shows it.
struct ReviewCard {
  Outcome Result = Outcome::Failed;
  bool Song = false;     // a song copied as an audio question
  std::string FileName;  // the picture's or the copy's name in the output folder
  std::string Clue;
  std::string Answer;  // the hidden word
  std::string Source;  // the source label ("label-card" for a card); may be empty
  std::string URL;     // a photo's address; may be empty
  std::string Error;   // why the picture or the copy could not be written, or the network's failure
  std::string Title;   // a song's title and artist
  std::string Artist;
  std::optional<Credit> Attribution;  // a photo's author and licence, when known
};

// The card of a question, from the question and what became of it.
ReviewCard reviewCard(const Item& item, const QuestionOutcome& outcome);
// The card of a song question.
ReviewCard reviewCard(const SongOutcome& song);

// The cards of the whole round in `outputFolder`: `cards` (this run's), and
// one for each question picture there that none of them names (a picture
// of an earlier run, "already there", with what it records of itself).
// With such pictures, all are in the round's order: by number where the
// names have one, else by name; without, `cards` stay as they are.
std::vector<ReviewCard> roundCards(const std::string& outputFolder, std::vector<ReviewCard> cards);

// The page's path for the output folder `outputFolder`: beside it, its
// name followed by " review.html".
std::string reviewPagePath(const std::string& outputFolder);

// A relative link from the page to the file `fileName` in the output folder
// `folderName`: both percent-encoded but for letters, digits and "-._~".
std::string fileLink(std::string_view folderName, std::string_view fileName);

// The credits file's path for the output folder `outputFolder`: beside it,
// its name followed by " credits.txt".
std::string creditsFilePath(const std::string& outputFolder);

// The lines of a closing slide: one per card with a credit, in the cards'
// order.
std::vector<std::string> creditsLines(const std::vector<ReviewCard>& cards);

// The credits file: those lines, each ended by textLineEnd.
std::string creditsText(const std::vector<ReviewCard>& cards);

// The whole page for the output folder named `folderName`: a card per
// question, then the credits.
std::string reviewPage(std::string_view folderName, const std::vector<ReviewCard>& cards,
                       const Tally& totals);

}  // namespace vg
