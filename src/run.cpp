// The run flow, step by step as the user sees it.
#include "run.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <thread>

#include "console.h"
#include "music.h"
#include "options.h"
#include "paths.h"
#include "platform.h"
#include "question.h"
#include "review.h"
#include "round.h"
#include "scan.h"
#include "shuffle.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

constexpr std::chrono::milliseconds pauseAfterQuestion{180};

struct Totals {
  Tally tally;
  std::int64_t activity = 0;  // questions found plus songs handled; decides the exit code
  // The first question left for the network's reason, and whether any
  // such failure looked like a sign-in page.
  std::string firstNetworkReason;
  bool signInHint = false;
  // Questions that have their picture now, written or found there.
  std::int64_t questionPictures = 0;
  std::vector<ReviewCard> cards;  // every question in the run's order, when a review page is asked for
};

// Prints the closing wait and gives the exit code, for every way out.
int finish(Console& console, int exitCode) {
  pause(console);
  return exitCode;
}

std::vector<std::string> inputFolders(Console& console, const std::vector<std::string>& candidates) {
  std::vector<std::string> folders;
  for (const std::string& candidate : candidates) {
    std::error_code error;
    const fs::file_status status = fs::status(toPath(candidate), error);
    if (error) {
      const Error failed = Error::fromSystem("open", candidate, error);
      console.out << "Cannot open: " << shown(candidate) << ' ' << failed.Reason << '\n';
    } else if (fs::is_directory(status)) {
      folders.push_back(candidate);
    } else {
      console.out << "Not a folder (skipped): " << shown(candidate) << '\n';
    }
  }
  return folders;
}

void count(const QuestionOutcome& outcome, Totals& totals) {
  if (outcome.Result == Outcome::LeftForNetwork) {
    if (totals.tally.LeftForNetwork == 0) totals.firstNetworkReason = outcome.Error;
    totals.signInHint = totals.signInHint || outcome.SignInHint;
  }
  if (outcome.Result == Outcome::Written || outcome.Result == Outcome::LabelCard ||
      outcome.Result == Outcome::AlreadyThere) {
    ++totals.questionPictures;
  }
  totals.tally.add(outcome.Result);
}

void handleFolder(Console& console, RunContext& context, const RunOptions& options, const std::string& folder,
                  const fs::path& outputFolder, Totals& totals) {
  const std::size_t trackCount = countTracks(folder, pathText(outputFolder));
  std::vector<Item> items = collect(folder, pathText(outputFolder));
  console.out << "\nFolder: " << shown(folder) << '\n';
  if (trackCount > 0 && (options.Mode != MusicMode::Ask || items.empty())) {
    const MusicCounts songs =
        processMusicFolder(console, folder, pathText(outputFolder), options, context.Random);
    totals.tally += songs.Counts;
    totals.activity += songs.Counts.total();
    if (options.Review) {
      for (const SongOutcome& song : songs.Songs) totals.cards.push_back(reviewCard(song));
    }
    if (items.empty()) return;
    console.out << "  Also found existing Vinegrid files \u2014 attaching images next.\n";
  }
  console.out << "  " << items.size() << " Vinegrid file(s)\n";
  totals.activity += static_cast<std::int64_t>(items.size());
  if (items.empty()) {
    console.out << "  No QQW_ files and no songs found in this folder.\n";
    return;
  }
  // The folder may have gone since the run began; a failure shows up when a
  // question is written.
  (void)createFolders(pathText(outputFolder));
  std::vector<Position> positions;
  if (options.Numbered) {
    shuffleInPlace(items, context.Random);
    std::vector<std::string> names;
    for (const Item& item : items)
      names.push_back(questionFileName(item.Clue, item.Answer, ".jpg", std::nullopt));
    positions = roundPositions(pathText(outputFolder), names);
  }
  const std::size_t total = items.size();
  for (std::size_t index = 0; index < total; ++index) {
    console.out << "  [" << index + 1 << '/' << total << "] " << shown(items[index].Answer) << '\n';
    console.out.flush();
    const QuestionOutcome outcome =
        process(console.out, context, items[index], options, pathText(outputFolder),
                options.Numbered ? positions[index] : Position{});
    count(outcome, totals);
    if (options.Review) totals.cards.push_back(reviewCard(items[index], outcome));
    console.out.flush();
    context.Sleep(pauseAfterQuestion);
  }
}

void printTotals(Console& console, const Totals& totals) {
  console.out << "\nFinished\n"
              << "  photos          " << totals.tally.Written << '\n'
              << "  already there   " << totals.tally.AlreadyThere << '\n'
              << "  label cards     " << totals.tally.LabelCards
              << "   (no photo available \u2014 the answer is printed on a card)\n"
              << "  failed          " << totals.tally.Failed << '\n';
  if (totals.tally.LeftForNetwork > 0) {
    // What happened, once: the questions kept, why, and what to do.
    console.out << '\n'
                << "Network trouble: " << totals.tally.LeftForNetwork
                << " question(s) were left as they were, for the next run.\n"
                << "  First reason: " << shown(totals.firstNetworkReason) << ".\n"
                << "  Check the connection and run again.\n";
    if (totals.signInHint) {
      console.out << "  A network that wants a sign-in first (hotel or venue Wi-Fi) or a filter\n"
                  << "  shows this: opening a web page in a browser first usually helps.\n";
    }
  }
  console.out << '\n';
  // Said only when true: not after a run of songs alone, nor when every
  // question was kept for the next run.
  if (totals.questionPictures > 0)
    console.out << "Each question is now a .jpg with the original QQW filename.\n";
  console.out << "If Rallymind does not treat the folder as Vinegrid, put REZA\n"
              << "in the folder name, e.g.  REZA Capital Cities\n";
}

// Writes `text` to `path` through a ".part" file and says where it is, or
// why not: `what` is "Review page" or "Credits".
void writeBeside(Console& console, std::string_view what, const std::string& path, std::string_view text) {
  if (auto written = writeFileThroughPart(path, text); !written) {
    std::error_code ignored;
    fs::remove(toPath(partPathOf(path)), ignored);  // nothing half-done is left beside the output folder
    console.out << what << " not written: " << shown(written.error().text()) << '\n';
    return;
  }
  console.out << what << ": " << shown(path) << '\n';
}

// Writes the credits of the run's photos (when it has any) and the review
// page beside the output folder, the page last.
void writeReview(Console& console, const std::string& outputFolder, const std::string& folderName,
                 const Totals& totals) {
  // The whole round: pictures of earlier runs into the folder too.
  const std::vector<ReviewCard> cards = roundCards(outputFolder, totals.cards);
  if (const std::string credits = creditsText(cards); !credits.empty()) {
    writeBeside(console, "Credits", creditsFilePath(outputFolder), credits);
  }
  writeBeside(console, "Review page", reviewPagePath(outputFolder),
              reviewPage(folderName, cards, totals.tally));
}

}  // namespace

RunEnvironment defaultEnvironment() { return {defaultDialogHost(), sleepFor, {}, {}}; }

namespace {

int runFlow(const std::vector<std::string>& arguments, Console& console, const RunEnvironment& environment) {
  setConsoleTitle("Vinegrid Converter");
  console.out << "\n"
              << "  Vinegrid Converter\n"
              << "  Turn a Vinegrid folder or a folder of songs into quiz files\n"
              << "  " << std::string(62, '-') << "\n"
              << "\n";

  RunOptions options = parseArgs(arguments);
  std::vector<std::string> candidates = options.Folders;
  if (candidates.empty()) {
    std::string folder =
        pickFolderPrompt(console, environment.Dialogs, "Select the INPUT folder (Vinegrid files or songs)");
    if (folder.empty()) {
      console.out << "No folder selected.\n";
      return finish(console, 1);
    }
    candidates.push_back(std::move(folder));
  }
  const std::vector<std::string> folders = inputFolders(console, candidates);
  if (folders.empty()) {
    console.out << "Nothing to do.\n";
    return finish(console, 1);
  }

  console.out << "Choose where to save the Vinegrid folder.\n";
  const std::string location =
      pickFolderPrompt(console, environment.Dialogs, "Choose where to put the new REZA_ folder");
  if (location.empty()) {
    console.out << "No output location selected.\n";
    return finish(console, 1);
  }
  const std::string name = askREZAName(console, environment.Dialogs);
  if (name.empty()) {
    console.out << "No folder name given.\n";
    return finish(console, 1);
  }
  const fs::path outputFolder = toPath(location) / toPath(name);
  if (const auto created = createFolders(pathText(outputFolder)); !created) {
    console.out << "Could not create: " << shown(pathText(outputFolder)) << ' ' << created.error().Reason
                << '\n';
    return finish(console, 1);
  }
  console.out << "Output: " << shown(pathText(outputFolder)) << '\n';

  console.out << "Number and randomise the questions (not A-Z in the folder)? [Y/N]: ";
  options.Numbered = lower(readAnswer(console)).starts_with('y');

  Totals totals;
  // One web client and one context for the whole run: connections are
  // kept, and the flag switch lives from one question to the next.
  WebClient client(environment.Web, environment.Sleep);
  RunContext context{Services{client, environment.Addresses}, environment.Sleep};
  for (const std::string& folder : folders)
    handleFolder(console, context, options, folder, outputFolder, totals);
  printTotals(console, totals);
  if (options.Review) writeReview(console, pathText(outputFolder), name, totals);
  return finish(console, totals.activity == 0 ? 1 : 0);
}

}  // namespace

int runVinegrid(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                const RunEnvironment& environment) {
  Console console{in, out};
  // Whatever escapes the run (memory running out, a library's exception)
  // is shown and waited on like any other stop, so that a window opened by
  // a double-click never vanishes unread.
  try {
    return runFlow(arguments, console, environment);
  } catch (const std::exception& error) {
    console.out << "Unexpected error: " << shown(error.what()) << '\n';
  } catch (...) {
    console.out << "Unexpected error: unknown\n";
  }
  try {
    return finish(console, 1);
  } catch (...) {
    return 1;
  }
}

}  // namespace vg
