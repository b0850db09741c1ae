// The review page: one self-contained HTML file beside the output folder
// that shows every question of a run in a box of its own (its picture or
// song, clue, answer, where the picture came from and who made it under
// which licence), so that a quiz host can check them all at a glance in a
// browser; and the credits of its photos, on the page and in a text file
// beside it; and what about a picture is worth a second look.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

namespace vg {

struct Console;

// A relative link from the page to the file `fileName` in the output folder
// `folderName`: both percent-encoded but for letters, digits and "-._~".
std::string fileLink(std::string_view folderName, std::string_view fileName);

// A paragraph of the class `kind` holding `text`, escaped.
void appendParagraph(std::string& page, std::string_view kind, std::string_view text);

// "W × H", or nothing when the size is not known.
std::string sizeText(int width, int height);

// The paragraph that says what became of the question's picture or song:
// its size and source, a label card, already there, or why it failed.
void appendOutcome(std::string& page, const Entry& question);

// What the host should look at before showing the picture: a licence that
// is not free or not known, or a photo from an earlier run without a
// recorded credit. Empty when nothing.
std::string attentionOf(const Entry& question);

// Why a question's picture is worth a second look on the choosing page: a
// label card, or a picture whose source or address names, as a whole word
// in any case, a map, a flag (where no flag was asked for), a painting, a
// drawing, an illustration or an engraving ("Paris_map.png", not
// "Bitmap"). Empty when nothing.
std::string doubtOf(const Entry& question);

// The lines of a closing slide: one per entry with a credit, in the
// entries' order.
std::vector<std::string> creditsLines(const std::vector<Entry>& entries);

// The credits file: those lines, each ended by textLineEnd.
std::string creditsText(const std::vector<Entry>& entries);

// The whole page for the output folder named `folderName`: a card per
// question, numbered from 1 in the order of `entries` (the numbers the
// console's choice takes), then the credits; at the top, when a question
// has a picture, how to change one.
std::string reviewPage(std::string_view folderName, const std::vector<Entry>& entries, const Tally& totals);

// Writes the credits of `round` (see roundEntries; when it has none, a
// credits file written before is removed) and
// then its review page beside the output folder `outputFolder`, named
// `folderName`, each through its temporary file; says on the console
// where each is, or why it could not be written. `totals` are the run's.
void writeReview(Console& console, const std::string& outputFolder, std::string_view folderName,
                 const std::vector<Entry>& round, const Tally& totals);

}  // namespace vg
