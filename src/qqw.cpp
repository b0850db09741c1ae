// Question file names and topic words.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "qqw.h"

#include <pcre2.h>

#include <cstdio>

#include "paths.h"
#include "pattern.h"
#include "text.h"

namespace vg {

// Compiled once, at the first call, and shared from then on. Group 1 is what follows "QQW_": clue,
// separator and answer.
const Pattern& qqwPattern() {
  // "\s" is spelled out as the five white-space bytes of the name format, as
  // PCRE2's "\s" would also take a vertical tab; "$" must not match before
  // a final line feed.
  static const Pattern pattern("^(?:[0-9]+[ \\t\\n\\f\\r]+)?QQW_(.+)$",
                               PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY);
  return pattern;
}

namespace {

// Goes from left to right and does not search what it put in. `from` must not be empty, or the
// search would find it at the same place forever.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t found; (found = text.find(from, start)) != std::string_view::npos;
       start = found + from.size()) {
    out.append(text.substr(start, found - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

// "01 QQW_Who^^^^_Ada.jpg" loses its extension and leaves "Who^^^^_Ada" in group 1; the last "^^_"
// splits it into "Who^^" and "Ada", and the clue becomes "Who?".
std::optional<QuestionName> parseQQW(std::string_view path) {
  std::string_view name = lastElement(path);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
    name = name.substr(0, dot);
  }
  const auto groups = qqwPattern().match(name);
  if (!groups) return std::nullopt;
  const std::string_view rest = (*groups)[1];

  std::string_view cluePart;
  std::string_view answerPart;
  // The last separator counts, so a clue may hold "^^_" or underscores itself. A lone "_" splits
  // only names without "^^_".
  if (const auto separator = rest.rfind("^^_"); separator != std::string_view::npos) {
    cluePart = rest.substr(0, separator);
    answerPart = rest.substr(separator + 3);
  } else if (const auto underscore = rest.rfind('_'); underscore != std::string_view::npos) {
    cluePart = rest.substr(0, underscore);
    answerPart = rest.substr(underscore + 1);
  } else {
    return std::nullopt;
  }

  QuestionName result;
  result.Clue = trim(replaceAll(cluePart, "^^", "?"));
  result.Answer = trim(answerPart);
  // Only an answer split off by "^^_" can still hold an underscore; its last part is kept,
  // "flower_Rose" giving "Rose". One that ends in an underscore stays whole, as nothing would be
  // left.
  if (const auto underscore = result.Answer.rfind('_');
      underscore != std::string::npos && underscore + 1 < result.Answer.size()) {
    result.Answer = trim(std::string_view(result.Answer).substr(underscore + 1));
  }
  // A name needs an answer, but an empty clue is accepted.
  if (result.Answer.empty()) return std::nullopt;
  return result;
}

std::string safeName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const std::string_view rest = text.substr(position);
    bool replaced = false;
    // The first entry that fits wins, so one that begins with another entry's text must come
    // before it. Replacements are not themselves replaced again.
    for (const auto& [from, to] : nameReplacements) {
      if (rest.starts_with(from)) {
        out.append(to);
        position += from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[position++]);
  }
  std::string result = trim(out);
  // A name never has an empty part, which parseQQW would refuse as an answer.
  if (result.empty()) return "Unknown";
  return result;
}

// Padding keeps names in numeric order up to 999: 7 of 20 is "07", 7 of 120 is "007".
int positionWidth(std::int64_t total) { return total >= 100 ? 3 : 2; }

std::string positionNumber(std::int64_t index, std::int64_t total) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", positionWidth(total), static_cast<long long>(index));
  return digits;
}

// Builds the form that parseQQW reads, such as "07 QQW_clue^^_answer.jpg"; `extension` is added as
// it stands, so it brings its own dot.
std::string questionFileName(std::string_view clue, std::string_view answer, std::string_view extension,
                             std::optional<Position> numbered) {
  std::string name;
  if (numbered) name = positionNumber(numbered->Index, numbered->Total) + ' ';
  name += "QQW_";
  name += safeName(clue);
  name += "^^_";
  name += safeName(answer);
  name += extension;
  return name;
}

}  // namespace vg
