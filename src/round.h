// The questions of an output folder as one round: the loop over a batch
// of them (a folder's questions or its songs) with the line that announces
// each, the names they are written under, the numbers that make one round
// of an output folder over several runs and folders (a numbered question
// already there keeps its number, new questions take the numbers no file
// there holds, all in the round's one width), the round read back from the
// folder, and the names of the files beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"
#include "qqw.h"

namespace vg {

// The number a question file's name begins with ("07 QQW_…" gives 7):
// up to nine digits and a space before "QQW_" (more digits are no number
// this program writes); nothing for a name without one.
std::optional<std::int64_t> roundNumberOf(std::string_view fileName);

// The positions of a run's numbered questions, given their file names
// without a number (`names`, in the run's order), in `outputFolder`. A name
// that a numbered file there has ("07 " and the name) keeps that number;
// the others take the numbers no numbered file there holds, from 1 up, in
// order. Each Total is the size of the whole round, which sets the width of
// the numbers: the numbers held there, these new ones, and those of
// `laterNames` (names without a number of the questions that the run's
// later folders bring) that neither holds. An unreadable or missing folder
// holds no numbers.
std::vector<Position> roundPositions(const std::string& outputFolder, const std::vector<std::string>& names,
                                     const std::vector<std::string>& laterNames = {});

// A numbered file of the round given a wider number ("07 QQW_…" to
// "007 QQW_…").
struct Renamed {
  std::string From;
  std::string To;
};

// Gives the numbered question files of `outputFolder` whose numbers are
// narrower than a round of `total` questions writes them the round's width,
// so that the files sort in the round's order. A file whose new name is
// taken, or that cannot be renamed, keeps its name, with a line on `out`
// that says so; one line tells how many were renamed. Gives the renamed.
std::vector<Renamed> widenRoundNumbers(std::ostream& out, const std::string& outputFolder,
                                       std::int64_t total);

// The entries of the whole round in `outputFolder`: `entries` (this run's),
// and one for each question picture there that none of them names (a
// picture of an earlier run, "already there", with what it records of
// itself). With such pictures, all are in the round's order: by number
// where the names have one, else by name; without, `entries` stay as they
// are.
// Their topics are guessed with the words of `language` (see contextOf).
std::vector<Entry> roundEntries(const std::string& outputFolder, std::vector<Entry> entries,
                                std::string_view language = "en");

// The files beside the output folder `outputFolder`, each named after it:
// the review page (" review.html"), the credits (" credits.txt") and the
// folder of the page's previews (" review files"). Given the folder's name
// alone, each gives its own name.
std::string reviewPagePath(const std::string& outputFolder);
std::string creditsFilePath(const std::string& outputFolder);
std::string previewFolderPath(const std::string& outputFolder);

// What names a question's file: its clue, its answer and the file's
// extension (".jpg" for a picture, the song's own for a copy).
struct RoundQuestion {
  std::string Clue;
  std::string Answer;
  std::string Extension;
};

// What the naming of one folder's questions knows of the rest of the run's
// round, and what it did to the files of earlier ones.
struct RoundSoFar {
  // The file names without a number of the questions that the run will
  // bring after these (see roundPositions).
  std::vector<std::string> LaterNames;
  // The files of the round given wider numbers, for the run's entries of
  // earlier folders to follow.
  std::vector<Renamed> Widened;
};

// The file names of a run's `questions` (in the run's order) in
// `outputFolder`: questionFileName of each, numbered by roundPositions when
// `numbered`, counting `round.LaterNames`. The numbered files already there
// are first widened to the round's width (see widenRoundNumbers, printing
// on `out`), and those renamed added to `round.Widened`.
std::vector<std::string> roundFileNames(std::ostream& out, const std::string& outputFolder,
                                        const std::vector<RoundQuestion>& questions, bool numbered,
                                        RoundSoFar& round);

// The file name without its number of each of `questions`.
std::vector<std::string> unnumberedNames(const std::vector<RoundQuestion>& questions);

// One batch of the round (a folder's questions or its songs): names them
// (see roundFileNames, printing on `out`) and tells `named` (when given)
// the names, then, for each in order, announces it (see announceQuestion)
// and has `handle` deal with it by its index and file name; gives the
// entries `handle` made, in that order.
std::vector<Entry> handleRound(
    std::ostream& out, const std::string& outputFolder, const std::vector<RoundQuestion>& questions,
    bool numbered, RoundSoFar& round,
    const std::function<Entry(std::size_t index, const std::string& fileName)>& handle,
    const std::function<void(const std::vector<std::string>& names)>& named = {});

// Prints the line that begins a question of the run: "  [N/TOTAL] ANSWER",
// N counted from 1, and flushes it, so that a slow search shows which
// question it is at.
void announceQuestion(std::ostream& out, std::size_t index, std::size_t total, std::string_view answer);

// True when a file of more than `presentBytes` bytes is at `path` and
// `refresh` is off: the question's file of an earlier run, left alone.
bool keptFromEarlierRun(const std::string& path, std::uintmax_t presentBytes, bool refresh);

}  // namespace vg
