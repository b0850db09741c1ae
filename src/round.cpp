// Numbering a round across runs.
#include "round.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>

#include "paths.h"
#include "platform.h"
#include "text.h"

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
    if (entry.IsFolder || !number) continue;
    // Of two numbers for one name (a copy made by hand), the lower holds.
    const std::string name = entry.Name.substr(entry.Name.find(' ') + 1);
    if (const auto [found, isNew] = held.emplace(name, *number); !isNew) {
      found->second = std::min(found->second, *number);
    }
  }
  return held;
}

}  // namespace

std::optional<std::int64_t> roundNumberOf(std::string_view fileName) {
  const std::size_t digits = fileName.find_first_not_of("0123456789");
  if (digits == 0 || digits > 9 || digits == std::string_view::npos) return std::nullopt;
  if (fileName.substr(digits, 5) != " QQW_") return std::nullopt;
  return std::stoll(std::string(fileName.substr(0, digits)));
}

std::vector<Position> roundPositions(const std::string& outputFolder, const std::vector<std::string>& names) {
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
    taken.insert(next);
    positions.push_back({next, 0});
  }
  const auto total = static_cast<std::int64_t>(taken.size());
  for (Position& position : positions) position.Total = total;
  return positions;
}

std::vector<std::string> roundFileNames(const std::string& outputFolder,
                                        const std::vector<RoundQuestion>& questions, bool numbered) {
  std::vector<std::string> names;
  for (const RoundQuestion& question : questions) {
    names.push_back(questionFileName(question.Clue, question.Answer, question.Extension, std::nullopt));
  }
  if (!numbered) return names;
  const std::vector<Position> positions = roundPositions(outputFolder, names);
  for (std::size_t index = 0; index < questions.size(); ++index) {
    const RoundQuestion& question = questions[index];
    names[index] = questionFileName(question.Clue, question.Answer, question.Extension, positions[index]);
  }
  return names;
}

void announceQuestion(std::ostream& out, std::size_t index, std::size_t total, std::string_view answer) {
  out << "  [" << index + 1 << '/' << total << "] " << shown(answer) << '\n';
  out.flush();
}

bool keptFromEarlierRun(const std::string& path, std::uintmax_t presentBytes, bool refresh) {
  return !refresh && isFileLargerThan(path, presentBytes);
}

}  // namespace vg
