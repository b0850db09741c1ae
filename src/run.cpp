// The run flow, step by step as the user sees it.
#include "run.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

#include "alternatives.h"
#include "browser_choice.h"
#include "card.h"
#include "choice.h"
#include "console.h"
#include "language.h"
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

std::vector<RoundQuestion> roundQuestions(const std::vector<Item>& items) {
  std::vector<RoundQuestion> named;
  for (const Item& item : items) named.push_back({item.Clue, item.Answer, ".jpg"});
  return named;
}

// The names without a number of the questions each folder brings, counted
// before the first is numbered, so that a round's numbers have the width
// of the whole round. Songs are counted as their folder's turn comes.
std::vector<std::vector<std::string>> questionNamesOf(const std::vector<std::string>& folders,
                                                      const std::string& outputFolder) {
  std::vector<std::vector<std::string>> names;
  for (const std::string& folder : folders)
    names.push_back(unnumberedNames(roundQuestions(collect(folder, outputFolder))));
  return names;
}

// The entries of earlier folders, and the searches kept for them, follow
// their files to wider numbers.
void followRenames(RunContext& context, std::vector<Entry>& entries, const std::vector<Renamed>& renamed) {
  for (const Renamed& file : renamed) {
    for (Entry& entry : entries) {
      if (entry.FileName == file.From) entry.FileName = file.To;
    }
    if (auto searches = context.OtherSearches.extract(file.From)) {
      searches.key() = file.To;
      context.OtherSearches.insert(std::move(searches));
    }
  }
}

// Handles the songs and the questions of one input folder, adding an entry
// for each to `entries`; `laterNames` are the question names of the run's
// later folders.
void handleFolder(Console& console, RunContext& context, const RunOptions& options, const std::string& folder,
                  const fs::path& outputFolder, const std::vector<std::string>& laterNames,
                  std::vector<Entry>& entries) {
  const std::size_t trackCount = countTracks(folder, pathText(outputFolder));
  std::vector<Item> items = collect(folder, pathText(outputFolder), context.Language);
  console.out << "\nFolder: " << shown(folder) << '\n';
  if (trackCount > 0 && (options.Mode != MusicMode::Ask || items.empty())) {
    // This folder's questions come after its songs.
    RoundSoFar songRound{unnumberedNames(roundQuestions(items)), {}};
    songRound.LaterNames.insert(songRound.LaterNames.end(), laterNames.begin(), laterNames.end());
    std::vector<Entry> songs =
        processMusicFolder(console, folder, pathText(outputFolder), options, context.Random, &songRound);
    followRenames(context, entries, songRound.Widened);
    std::move(songs.begin(), songs.end(), std::back_inserter(entries));
    if (items.empty()) return;
    console.out << "  Also found existing Vinegrid files \u2014 attaching images next.\n";
  }
  console.out << "  " << items.size() << " Vinegrid file(s)\n";
  if (items.empty()) {
    console.out << "  No QQW_ files and no songs found in this folder.\n";
    return;
  }
  // The folder may have gone since the run began; a failure shows up when a
  // question is written.
  (void)createFolders(pathText(outputFolder));
  if (options.Numbered) shuffleInPlace(items, context.Random);
  RoundSoFar round{laterNames, {}};
  std::vector<Entry> questions = handleRound(
      console.out, pathText(outputFolder), roundQuestions(items), options.Numbered, round,
      [&](std::size_t index, const std::string& fileName) {
        Entry entry = process(console.out, context, items[index], options, pathText(outputFolder), fileName);
        console.out.flush();
        context.Sleep(pauseAfterQuestion);
        return entry;
      });
  followRenames(context, entries, round.Widened);
  std::move(questions.begin(), questions.end(), std::back_inserter(entries));
}

// Handles every input folder in turn, their questions making one round in
// the output folder.
void handleFolders(Console& console, RunContext& context, const RunOptions& options,
                   const std::vector<std::string>& folders, const fs::path& outputFolder,
                   std::vector<Entry>& entries) {
  const std::vector<std::vector<std::string>> questionNames =
      options.Numbered ? questionNamesOf(folders, pathText(outputFolder))
                       : std::vector<std::vector<std::string>>(folders.size());
  for (std::size_t index = 0; index < folders.size(); ++index) {
    std::vector<std::string> laterNames;
    for (std::size_t later = index + 1; later < folders.size(); ++later)
      laterNames.insert(laterNames.end(), questionNames[later].begin(), questionNames[later].end());
    handleFolder(console, context, options, folders[index], outputFolder, laterNames, entries);
  }
}

// One line for the run's label cards that show a replacement box, naming
// their answers: nothing here draws their script.
void printCardsWithBoxes(Console& console, const std::vector<Entry>& entries) {
  std::vector<std::string> answers;
  for (const Entry& entry : entries) {
    if (!entry.Song && entry.Result == Outcome::LabelCard && cardShowsBoxes(entry.Answer))
      answers.push_back(shown(entry.Answer));
  }
  if (answers.empty()) return;
  const std::string last = answers.back();
  answers.pop_back();
  if (answers.empty()) {
    console.out << "  card of " << last << " shows boxes: its script is not drawn\n";
  } else {
    console.out << "  cards of " << joinedWith(answers, ", ") << " and " << last
                << " show boxes: their scripts are not drawn\n";
  }
}

void printTotals(Console& console, const std::vector<Entry>& entries, const Tally& tally) {
  console.out << "\nFinished\n"
              << "  photos          " << tally.Written << '\n'
              << "  already there   " << tally.AlreadyThere << '\n'
              << "  label cards     " << tally.LabelCards
              << "   (no photo available \u2014 the answer is printed on a card)\n"
              << "  failed          " << tally.Failed << '\n';
  printCardsWithBoxes(console, entries);
  if (tally.LeftForNetwork > 0) {
    // What happened, once: the questions kept, why, and what to do.
    const auto kept = [](const Entry& entry) { return entry.Result == Outcome::LeftForNetwork; };
    const Entry& first = *std::find_if(entries.begin(), entries.end(), kept);
    const bool signInHint = std::any_of(entries.begin(), entries.end(), [&kept](const Entry& entry) {
      return kept(entry) && wantsSignIn(*entry.Failure);
    });
    console.out << '\n'
                << "Network trouble: " << tally.LeftForNetwork
                << " question(s) were left as they were, for the next run.\n"
                << "  First reason: " << shown(failureText(first)) << ".\n"
                << "  Check the connection and run again.\n";
    if (signInHint) {
      console.out << "  A network that wants a sign-in first (hotel or venue Wi-Fi) or a filter\n"
                  << "  shows this: opening a web page in a browser first usually helps.\n";
    }
  }
  console.out << '\n';
  // Said only when true: not after a run of songs alone, nor when every
  // question was kept for the next run.
  if (std::any_of(entries.begin(), entries.end(), hasQuestionPicture))
    console.out << "Each question is now a .jpg with the original QQW filename.\n";
  console.out << "If Rallymind does not treat the folder as Vinegrid, put REZA\n"
              << "in the folder name, e.g.  REZA Capital Cities\n";
}

}  // namespace

RunEnvironment defaultEnvironment() {
  const auto openPage = [](const std::string& page) {
    if (inputIsInteractive()) openWithDefaultProgram(page);
  };
  return {defaultDialogHost(), sleepFor, {}, {}, openPage, systemLanguage()};
}

namespace {

void printBanner(Console& console) {
  console.out << "\n"
              << "  Vinegrid Converter\n"
              << "  Turn a Vinegrid folder or a folder of songs into quiz files\n"
              << "  " << std::string(62, '-') << "\n"
              << "\n";
}

// The language the answers are written in: the command line's, else the
// system's; said when it is not English.
std::string settleLanguage(Console& console, const RunEnvironment& environment, const RunOptions& options) {
  std::string language = options.Language.empty() ? environment.SystemLanguage : options.Language;
  if (language != english) {
    console.out << "Answers in " << languageName(language)
                << " \u2014 for another language add the word lang=CODE, as in lang=en\n";
  }
  return language;
}

// The input folders: those of the command line or, without any, one asked
// for; empty after saying why there is none.
std::vector<std::string> settleInputFolders(Console& console, const RunEnvironment& environment,
                                            const RunOptions& options) {
  std::vector<std::string> candidates = options.Folders;
  if (candidates.empty()) {
    std::string folder =
        pickFolderPrompt(console, environment.Dialogs, "Select the INPUT folder (Vinegrid files or songs)");
    if (folder.empty()) {
      console.out << "No folder selected.\n";
      return {};
    }
    candidates.push_back(std::move(folder));
  }
  std::vector<std::string> folders = inputFolders(console, candidates);
  if (folders.empty()) console.out << "Nothing to do.\n";
  return folders;
}

// The output folder the host names, and its name.
struct OutputFolder {
  fs::path Path;
  std::string Name;
};

// Asks where the output folder goes and its name, and creates it; nothing
// after saying why it cannot be.
std::optional<OutputFolder> settleOutputFolder(Console& console, const RunEnvironment& environment) {
  console.out << "Choose where to save the Vinegrid folder.\n";
  const std::string location =
      pickFolderPrompt(console, environment.Dialogs, "Choose where to put the new REZA_ folder");
  if (location.empty()) {
    console.out << "No output location selected.\n";
    return std::nullopt;
  }
  std::string name = askREZAName(console, environment.Dialogs);
  if (name.empty()) {
    console.out << "No folder name given.\n";
    return std::nullopt;
  }
  const fs::path path = toPath(location) / toPath(name);
  if (const auto created = createFolders(pathText(path)); !created) {
    console.out << "Could not create: " << shown(pathText(path)) << ' ' << created.error().Reason << '\n';
    return std::nullopt;
  }
  console.out << "Output: " << shown(pathText(path)) << '\n';
  return OutputFolder{path, std::move(name)};
}

bool askNumbering(Console& console) {
  const std::vector<Choice> yesNo{{'y', "yes"}, {'n', "no"}};
  return askChoice(console, "Number and randomise the questions (not A-Z in the folder)? [Y/N]: ", yesNo, 1,
                   OnUnknown::TakeDefault) == 0;
}

// With review, after the totals: the other pictures, the page and the
// credits, then the host's choice. True when the choice ended the run
// with the empty line the closing wait would ask for.
bool reviewRound(Console& console, RunContext& context, const OutputFolder& output,
                 const std::vector<Entry>& entries, const Tally& tally, const RunEnvironment& environment) {
  const std::string folder = pathText(output.Path);
  std::vector<Entry> round = roundEntries(folder, entries, context.Language);
  gatherAlternatives(console, context.Sources, folder, round, context.OtherSearches);
  writeReview(console, folder, output.Name, round, tally);
  ChoiceSession session{console, context, folder, output.Name, round, tally};
  return chooseInBrowser(session, environment.OpenPage);
}

int runFlow(const std::vector<std::string>& arguments, Console& console, const RunEnvironment& environment) {
  setConsoleTitle("Vinegrid Converter");
  printBanner(console);
  Result<RunOptions> parsed = parseArgs(arguments);
  if (!parsed) {
    console.out << "Not understood: " << shown(parsed.error().text()) << '\n';
    return finish(console, 1);
  }
  RunOptions& options = *parsed;
  const std::string language = settleLanguage(console, environment, options);
  const std::vector<std::string> folders = settleInputFolders(console, environment, options);
  if (folders.empty()) return finish(console, 1);
  const std::optional<OutputFolder> output = settleOutputFolder(console, environment);
  if (!output) return finish(console, 1);
  options.Numbered = askNumbering(console);

  // One web client and one context for the whole run: connections are
  // kept, and a host that rests stays resting from one question to the next.
  WebClient client(environment.Web, environment.Sleep);
  RunContext context{Services{client, environment.Addresses}, environment.Sleep};
  context.Language = language;
  std::vector<Entry> entries;
  handleFolders(console, context, options, folders, output->Path, entries);
  const Tally tally = tallyOf(entries);
  printTotals(console, entries, tally);
  // Questions found and songs handled.
  const int exitCode = entries.empty() ? 1 : 0;
  if (options.Review && reviewRound(console, context, *output, entries, tally, environment)) return exitCode;
  return finish(console, exitCode);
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
