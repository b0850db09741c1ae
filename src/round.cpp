// A round in an output folder: its loop, its numbers across runs and
// folders and their width, its entries read back, the files beside it.
#include "round.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <system_error>

#include "paths.h"
#include "picture_record.h"
#include "platform.h"
#include "text.h"
#include "topic.h"

namespace vg {

namespace {

// The numbered question files of `folder`: each name without its number,
// with that number ("07 QQW_a^^_b.jpg" holds 7 for "QQW_a^^_b.jpg").
std::map<std::string, std::int64_t> numberedNames(const std::string& folder) {
  std::map<std::string, std::int64_t> held;
  const auto entries = listFolder(folder);
  if (!entries) return held;
  for (const FolderEntry& entry : *entries) {
    const std::optional<std::int64_t> number = roundNumberOf(entry.Name);
    // The cut at the first space below relies on this check: a name that has a number has its
    // first space right after the digits, so what is left begins with "QQW_".
    if (entry.IsFolder || !number) continue;
    // Of two numbers for one name (a copy made by hand), the lower holds.
    const std::string name = entry.Name.substr(entry.Name.find(' ') + 1);
    // emplace leaves a name already in the map as it is and hands back its entry, so the order of
    // the listing does not matter: "05 QQW_a.jpg" and "2 QQW_a.jpg" give 2 either way round.
    if (const auto [found, isNew] = held.emplace(name, *number); !isNew) {
      found->second = std::min(found->second, *number);
    }
  }
  return held;
}

}  // namespace

std::optional<std::int64_t> roundNumberOf(std::string_view fileName) {
  // The index of the first character that is no digit is also the count of leading digits: 3 for
  // "007 QQW_a.jpg". An empty name, or one of digits alone, gives npos.
  const std::size_t digits = fileName.find_first_not_of("0123456789");
  if (digits == 0 || digits > 9 || digits == std::string_view::npos) return std::nullopt;
  if (fileName.substr(digits, 5) != " QQW_") return std::nullopt;
  // At most nine digits get here, so the value stays below 1,000,000,000 and stoll cannot
  // overflow. It reads base ten whatever the leading zeros: "010" is 10.
  return std::stoll(std::string(fileName.substr(0, digits)));
}

// Works in two passes, since the total is known only once each name has its number. With a at 1
// and c at 3 in the folder, names a, b, d and later names c, e: a keeps 1, b takes 2, d skips the
// held 3 and takes 4, and only e is still to come, so each Total is 4 + 1 = 5.
std::vector<Position> roundPositions(const std::string& outputFolder, const std::vector<std::string>& names,
                                     const std::vector<std::string>& laterNames) {
  const std::map<std::string, std::int64_t> held = numberedNames(outputFolder);
  std::set<std::int64_t> taken;
  for (const auto& [name, number] : held) taken.insert(number);
  std::vector<Position> positions;
  std::int64_t next = 1;
  for (const std::string& name : names) {
    if (const auto found = held.find(name); found != held.end()) {
      positions.push_back({found->second, 0});
      continue;
    }
    while (taken.contains(next)) ++next;
    // Marking the number as taken is what moves `next` on for the following new name, and it also
    // makes the new question count in the total below.
    taken.insert(next);
    positions.push_back({next, 0});
  }
  // Later questions that will take new numbers: neither held there nor
  // among these.
  std::set<std::string> coming;
  // A set, so that a name which several later folders bring is counted once.
  for (const std::string& name : laterNames) {
    if (!held.contains(name)) coming.insert(name);
  }
  for (const std::string& name : names) coming.erase(name);
  const auto total = static_cast<std::int64_t>(taken.size() + coming.size());
  for (Position& position : positions) position.Total = total;
  return positions;
}

std::vector<Renamed> widenRoundNumbers(std::ostream& out, const std::string& outputFolder,
                                       std::int64_t total) {
  std::vector<Renamed> renamed;
  const int width = positionWidth(total);
  // A number narrower than the program ever writes ("7 QQW_…", numbered
  // by hand) is widened too: the question keeps it, and its picture is
  // looked for under the round's width.
  const auto entries = listFolder(outputFolder);
  if (!entries) return renamed;
  for (const FolderEntry& entry : *entries) {
    const std::optional<std::int64_t> number = roundNumberOf(entry.Name);
    const std::size_t digits = entry.Name.find(' ');
    // Only narrower numbers pass: when the width is 2, "007 QQW_a.jpg" stays as it is, so a number
    // is never shortened.
    if (entry.IsFolder || entry.IsSpecial || !number || digits >= static_cast<std::size_t>(width)) continue;
    const std::string wider = positionNumber(*number, total) + entry.Name.substr(digits);
    const std::string from = pathText(toPath(outputFolder) / toPath(entry.Name));
    const std::string to = pathText(toPath(outputFolder) / toPath(wider));
    // Never over another file: both stay, the narrower as it is.
    std::error_code unknown;
    // symlink_status does not follow links, so a link whose target is gone still counts as a file
    // in the way. When the look itself fails for another reason than a missing path, the type is
    // not not_found either, and the file keeps its name.
    if (std::filesystem::symlink_status(toPath(to), unknown).type() !=
        std::filesystem::file_type::not_found) {
      out << "  not renamed: " << shown(entry.Name) << " (" << shown(wider) << " is there)\n";
      continue;
    }
    if (const auto moved = renameFile(from, to); !moved) {
      out << "  not renamed: " << shown(entry.Name) << " (" << moved.error().Reason << ")\n";
      continue;
    }
    // Recorded only after the rename has succeeded, and as bare file names without the folder,
    // because callers match them against the FileName of their entries.
    renamed.push_back({entry.Name, wider});
  }
  if (!renamed.empty()) {
    out << "  A round of " << total << " questions: " << renamed.size() << " numbered file(s) renamed to "
        << width << "-digit numbers\n";
  }
  return renamed;
}

std::vector<std::string> unnumberedNames(const std::vector<RoundQuestion>& questions) {
  std::vector<std::string> names;
  for (const RoundQuestion& question : questions) {
    // The extension is part of the name that is looked up among the numbered files, so "07
    // QQW_a.jpg" does not give its number to a song "QQW_a.mp3".
    names.push_back(questionFileName(question.Clue, question.Answer, question.Extension, std::nullopt));
  }
  return names;
}

std::vector<std::string> roundFileNames(std::ostream& out, const std::string& outputFolder,
                                        const std::vector<RoundQuestion>& questions, bool numbered,
                                        RoundSoFar& round) {
  std::vector<std::string> names = unnumberedNames(questions);
  if (!numbered) return names;
  const std::vector<Position> positions = roundPositions(outputFolder, names, round.LaterNames);
  // Each position carries the same Total, so the first speaks for all; without questions there is
  // no first, and nothing is widened. Widening changes only the leading zeros, so the positions
  // worked out before it still hold.
  if (!positions.empty()) {
    std::vector<Renamed> widened = widenRoundNumbers(out, outputFolder, positions.front().Total);
    round.Widened.insert(round.Widened.end(), widened.begin(), widened.end());
  }
  for (std::size_t index = 0; index < questions.size(); ++index) {
    const RoundQuestion& question = questions[index];
    names[index] = questionFileName(question.Clue, question.Answer, question.Extension, positions[index]);
  }
  return names;
}

namespace {

// Where a file of the round comes in its order: its number, when its name
// begins with one, before every name without; then its name.
std::pair<std::int64_t, std::string_view> roundPlace(const Entry& question) {
  // Comparing numbers puts "2 QQW_b.jpg" before "10 QQW_a.jpg", which plain text order would
  // reverse. No number of nine digits reaches the int64 maximum, so names without one come last.
  // The view points into `question`, so the pair must not outlive it.
  return {roundNumberOf(question.FileName).value_or(std::numeric_limits<std::int64_t>::max()),
          question.FileName};
}

}  // namespace

std::vector<Entry> roundEntries(const std::string& outputFolder, std::vector<Entry> questions,
                                std::string_view language) {
  std::set<std::string> named;
  for (const Entry& question : questions) named.insert(question.FileName);
  const auto entries = listFolder(outputFolder);
  bool earlier = false;
  // The conditional makes a temporary list, which the loop keeps alive until it ends; a folder
  // that cannot be read counts as empty.
  for (const FolderEntry& entry : entries ? *entries : std::vector<FolderEntry>{}) {
    if (entry.IsFolder || entry.IsSpecial || !isQuestionPictureName(entry.Name) ||
        named.contains(entry.Name)) {
      continue;
    }
    const std::optional<QuestionName> parsed = parseQQW(entry.Name);
    if (!parsed) continue;
    const std::string path = pathText(toPath(outputFolder) / toPath(entry.Name));
    questions.push_back({.FileName = entry.Name,
                         .Clue = parsed->Clue,
                         .Answer = parsed->Answer,
                         .Context = contextOf(path, parsed->Clue, language),
                         .Result = Outcome::AlreadyThere,
                         .Picture = readPictureRecord(path)});
    earlier = true;
  }
  if (earlier) {
    // Stable, so entries with the same file name stay in the order in which the run handled them.
    std::stable_sort(questions.begin(), questions.end(),
                     [](const Entry& a, const Entry& b) { return roundPlace(a) < roundPlace(b); });
  }
  return questions;
}

// The ending is added to the path's text, which puts the file beside the folder only when the path
// ends in the folder's name: "quiz/" would give "quiz/ review.html", inside it.
std::string reviewPagePath(const std::string& outputFolder) { return outputFolder + " review.html"; }

std::string creditsFilePath(const std::string& outputFolder) { return outputFolder + " credits.txt"; }

std::string previewFolderPath(const std::string& outputFolder) { return outputFolder + " review files"; }

std::vector<Entry> handleRound(
    std::ostream& out, const std::string& outputFolder, const std::vector<RoundQuestion>& questions,
    bool numbered, RoundSoFar& round,
    const std::function<Entry(std::size_t index, const std::string& fileName)>& handle,
    const std::function<void(const std::vector<std::string>& names)>& named) {
  // All names are settled, and earlier files widened, before the first question is handled, so
  // `handle` meets the folder with its final numbers. The index given to `handle` is the place in
  // `questions`, so a caller's own list must already be in that same order, shuffled beforehand if
  // at all.
  const std::vector<std::string> names = roundFileNames(out, outputFolder, questions, numbered, round);
  if (named) named(names);
  std::vector<Entry> entries;
  for (std::size_t index = 0; index < questions.size(); ++index) {
    announceQuestion(out, index, questions.size(), questions[index].Answer);
    entries.push_back(handle(index, names[index]));
  }
  return entries;
}

void announceQuestion(std::ostream& out, std::size_t index, std::size_t total, std::string_view answer) {
  out << "  [" << index + 1 << '/' << total << "] " << shown(answer) << '\n';
  out.flush();
}

bool keptFromEarlierRun(const std::string& path, std::uintmax_t presentBytes, bool refresh) {
  // With `refresh` on, the file is not even looked at. The size must be exceeded: a file of
  // exactly `presentBytes` bytes is not kept.
  return !refresh && isFileLargerThan(path, presentBytes);
}

}  // namespace vg
