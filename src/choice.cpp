// The choice of pictures after a run.
#include "choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "alternatives.h"
#include "card.h"
#include "decode.h"
#include "dialogs.h"
#include "paths.h"
#include "photo.h"
#include "platform.h"
#include "previews.h"
#include "review.h"
#include "text.h"
#include "url.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

constexpr std::string_view ownPictureSource = "own picture: ";
constexpr std::string_view addressSource = "web address";

std::size_t alternativeIndex(char letter) { return static_cast<std::size_t>(letter - 'b'); }

// Why question `number` cannot take the alternative `letter`; empty when
// it can.
std::string alternativeRefused(const Entry& entry, std::size_t number, char letter) {
  const std::string question = "Question " + std::to_string(number);
  if (entry.Alternatives.empty()) return question + " has no other pictures.";
  const std::string letters = std::string("b to ") + alternativeLetter(entry.Alternatives.size() - 1);
  if (letter == 'a') return question + " has picture a already (its others are " + letters + ").";
  if (letter < 'b' || alternativeIndex(letter) >= entry.Alternatives.size()) {
    return question + " has no picture " + std::string(1, letter) + " (its others are " + letters + ").";
  }
  return {};
}

// Other pictures for `entry`, searched for with `words` under its topic's
// rules (see otherPictureSearches), none of them downloaded but for their
// previews. They replace its alternatives when there are any; true then.
bool searchAgain(Console& console, const Services& services, const std::string& outputFolder, Entry& entry,
                 const std::string& words) {
  const std::vector<SearchStep> searches = otherPictureSearches(words, entry.Context);
  const std::string phrase = searches.empty() ? words : searches.front().Request;
  std::vector<LabelledCandidate> found;
  const std::optional<Error> failure =
      addOtherPictures(services, searches, entry.Context == Topic::Flag, entry.Picture.URL, found);
  if (found.empty()) {
    if (failure) {
      printFailure(console.out, "not searched", failure->text());
    } else {
      console.out << outcomeIndent << "no other pictures for " << shown(phrase) << '\n';
    }
    return false;
  }
  std::vector<LabelledCandidate*> previewed;
  for (LabelledCandidate& other : found) previewed.push_back(&other);
  makePreviews(services, outputFolder, previewed);
  entry.Alternatives = std::move(found);
  console.out << outcomeIndent << entry.Alternatives.size() << " other picture(s) for " << shown(phrase)
              << ": b to " << alternativeLetter(entry.Alternatives.size() - 1) << '\n';
  return true;
}

// The picture a line asks for, with its record; or why it cannot be had.
Result<Picture> pictureFor(const ChoiceLine& line, RunContext& context, const Entry& entry,
                           PictureRecord& record) {
  switch (line.What) {
    case ChoiceLine::Kind::Card:
      record = {std::string(labelCardSource), {}, std::nullopt};
      return placeholder(entry.Answer);
    case ChoiceLine::Kind::Alternative: {
      // Its file's metadata is asked for only now that it is chosen.
      const LabelledCandidate& other = entry.Alternatives[alternativeIndex(line.Letter)];
      auto photo = takePhoto(context.Sources.Client, other.Picked.URL);
      if (!photo) return photo;
      record = {other.Source, other.Picked.URL, lookUpCredit(context.Sources, other.Picked)};
      return photo;
    }
    case ChoiceLine::Kind::Address: {
      auto photo = takePhoto(context.Sources.Client, line.Text);
      if (!photo) return photo;
      Credit credit;
      credit.SourcePage = webAddress(line.Text);
      record = {std::string(addressSource), line.Text, credit};
      return photo;
    }
    case ChoiceLine::Kind::File: {
      const auto bytes = readWholeFile(line.Text, largestOwnPictureBytes);
      if (!bytes) return std::unexpected(bytes.error());
      auto picture = decodeAndFit(*bytes);
      if (!picture) return std::unexpected(Error::failed("decode", line.Text, std::string(notAPhoto)));
      record = {std::string(ownPictureSource) + std::string(lastElement(line.Text)), {}, std::nullopt};
      return std::move(*picture);
    }
    default: return std::unexpected(Error::failed({}, {}, "nothing to write"));
  }
}

// Gives question `line.Number` of `round` its new picture and says what
// became of it; true when it changed.
bool change(Console& console, RunContext& context, const std::string& outputFolder, const ChoiceLine& line,
            std::vector<Entry>& round) {
  if (line.Number < 1 || line.Number > round.size()) {
    console.out << "There is no question " << line.Number << " on the page (1 to " << round.size() << ").\n";
    return false;
  }
  Entry& entry = round[line.Number - 1];
  if (entry.Song) {
    console.out << "Question " << line.Number << " is a song: it has no picture.\n";
    return false;
  }
  if (lower(extensionOf(entry.FileName)) != ".jpg") {
    console.out << "Question " << line.Number << " is a picture of your own (" << shown(entry.FileName)
                << "): change that file itself.\n";
    return false;
  }
  // A question whose picture name another question's picture has (two
  // names that differ in case) was not written, and is not now either.
  const auto holder = std::find_if(round.begin(), round.end(), [&entry](const Entry& other) {
    return &other != &entry && hasQuestionPicture(other) && lower(other.FileName) == lower(entry.FileName);
  });
  if (!hasQuestionPicture(entry) && holder != round.end()) {
    console.out << "Question " << line.Number << "'s picture would be that of question "
                << (holder - round.begin()) + 1 << " (" << shown(holder->FileName)
                << "): give one of them another clue or answer.\n";
    return false;
  }
  if (line.What == ChoiceLine::Kind::Alternative) {
    if (const std::string refused = alternativeRefused(entry, line.Number, line.Letter); !refused.empty()) {
      console.out << refused << '\n';
      return false;
    }
  }
  console.out << "  [" << line.Number << "] " << shown(entry.Answer) << '\n';
  if (line.What == ChoiceLine::Kind::Search) {
    return searchAgain(console, context.Sources, outputFolder, entry, line.Text);
  }
  PictureRecord record;
  auto picture = pictureFor(line, context, entry, record);
  if (!picture) {
    printFailure(console.out, "not changed", picture.error().text());
    return false;
  }
  const std::string path = pathText(toPath(outputFolder) / toPath(entry.FileName));
  // The picture it has now stays one to choose from, shown by a preview
  // made of its file before the file is replaced.
  const bool keepsBefore = line.What == ChoiceLine::Kind::Alternative && !entry.Picture.URL.empty();
  const std::string before =
      keepsBefore ? readWholeFile(path, largestPictureBody).value_or(std::string()) : std::string();
  if (auto written = writeQuestionPicture(*picture, path, record); !written) {
    printFailure(console.out, "save error", written.error().text());
    return false;
  }
  if (line.What == ChoiceLine::Kind::Alternative) {
    // The picture it had takes the chosen one's letter, when it came from
    // an address that can be asked again.
    auto& others = entry.Alternatives;
    const auto chosen = others.begin() + static_cast<std::ptrdiff_t>(alternativeIndex(line.Letter));
    if (!keepsBefore) {
      others.erase(chosen);
    } else {
      Candidate had{entry.Picture.URL, entry.Picture.Attribution.value_or(Credit{}), {}};
      had.Width = entry.Picture.Dimensions.Width;
      had.Height = entry.Picture.Dimensions.Height;
      *chosen = {entry.Picture.Source, std::move(had), previewOf(before, outputFolder, entry.Picture.URL)};
    }
  }
  entry.Result = record.isCard() ? Outcome::LabelCard : Outcome::Written;
  entry.Picture = std::move(record);
  entry.Failure.reset();
  printWritten(console.out, entry.Picture.Source, entry.FileName);
  return true;
}

}  // namespace

ChoiceLine readChoiceLine(std::string_view line) {
  const std::string text = trim(line);
  if (text.empty()) return {ChoiceLine::Kind::End, 0, {}};
  std::size_t digits = 0;
  while (digits < text.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(text[digits])))
    ++digits;
  if (digits == 0) return {};
  const std::size_t number = std::stoul(text.substr(0, digits));
  std::string rest = trim(std::string_view(text).substr(digits));
  if (rest.starts_with('?')) {
    std::string words = trim(std::string_view(rest).substr(1));
    if (words.empty()) return {ChoiceLine::Kind::NotUnderstood, number, {}};
    return {ChoiceLine::Kind::Search, number, std::move(words)};
  }
  rest = typedPath(rest);
  if (rest.empty()) return {ChoiceLine::Kind::NotUnderstood, number, {}};
  if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    return {ChoiceLine::Kind::Alternative,
            number,
            {},
            static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])))};
  }
  if (lower(rest) == "card") return {ChoiceLine::Kind::Card, number, {}};
  if (isWebAddress(rest)) return {ChoiceLine::Kind::Address, number, rest};
  return {ChoiceLine::Kind::File, number, rest};
}

bool choosePictures(Console& console, RunContext& context, const std::string& outputFolder,
                    std::string_view folderName, std::vector<Entry>& round, const Tally& totals,
                    const std::function<void(const std::string& page)>& openPage) {
  if (std::none_of(round.begin(), round.end(), hasQuestionPicture)) return false;
  if (openPage) openPage(reviewPagePath(outputFolder));
  console.out << "\nAnother picture for a question: its number on the review page, then the\n"
              << "  letter of another picture, ? and words to search with, card, a picture\n"
              << "  file or a web address (7b, 7 ? eiffel tower, 7 card, 7 photo.jpg,\n"
              << "  7 https://...). An empty line ends.\n";
  for (;;) {
    console.out << "Change: ";
    const std::optional<std::string> answer = readLine(console);
    if (!answer) {
      console.out << '\n';
      return false;
    }
    const ChoiceLine line = readChoiceLine(*answer);
    if (line.What == ChoiceLine::Kind::End) return true;
    if (line.What == ChoiceLine::Kind::NotUnderstood) {
      console.out << "Not understood: " << shown(*answer)
                  << ". Type a question's number, then a letter, ? and words, card, a picture file or a web "
                     "address.\n";
      continue;
    }
    if (change(console, context, outputFolder, line, round)) {
      writeReview(console, outputFolder, folderName, round, totals);
    }
  }
}

}  // namespace vg
