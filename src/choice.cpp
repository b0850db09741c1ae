// The choice of pictures after a run.
#include "choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "alternatives.h"
#include "dialogs.h"
#include "paths.h"
#include "photo.h"
#include "platform.h"
#include "previews.h"
#include "question_picture.h"
#include "review.h"
#include "round.h"
#include "song_clip.h"
#include "text.h"
#include "url.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

// Counts from b, since picture a is the one the question has now: b gives 0, d gives 2. A letter
// below b would wrap to a huge index, so a caller must have ruled that out.
std::size_t alternativeIndex(char letter) { return static_cast<std::size_t>(letter - 'b'); }

// Why question `number` cannot take the alternative `letter`; empty when
// it can.
std::string alternativeRefused(const Entry& entry, std::size_t number, char letter) {
  const std::string question = "Question " + std::to_string(number);
  if (entry.Alternatives.empty()) return question + " has no other pictures.";
  // The empty list was turned away above, so size() - 1 cannot wrap here.
  const std::string letters = std::string("b to ") + alternativeLetter(entry.Alternatives.size() - 1);
  if (letter == 'a') return question + " has picture a already (its others are " + letters + ").";
  // With three alternatives the letters run from b to d: e has index 3, which is not below 3, and
  // is refused.
  if (letter < 'b' || alternativeIndex(letter) >= entry.Alternatives.size()) {
    return question + " has no picture " + std::string(1, letter) + " (its others are " + letters + ").";
  }
  return {};
}

}  // namespace

// Gives the first reason against the change, or an empty text when there is none. applyChange
// relies on these tests: without them it could index past the round or the alternatives, or read a
// clip that is not there.
std::string changeRefused(const ChoiceLine& line, const std::vector<Entry>& round) {
  const std::string question = "Question " + std::to_string(line.Number);
  // Must come before the lookup below: number 0 would wrap to a huge index, and a number past the
  // end would read outside the round.
  if (line.Number < 1 || line.Number > round.size()) {
    return "There is no question " + std::to_string(line.Number) + " on the page (1 to " +
           std::to_string(round.size()) + ").";
  }
  const Entry& entry = round[line.Number - 1];
  // The clip changes are settled inside this block, so that the tests below, which ask for a
  // picture, never see them.
  if (line.What == ChoiceLine::Kind::ClipAt || line.What == ChoiceLine::Kind::ClipLater) {
    if (!entry.Song) return question + " is a picture, not a song.";
    if (!entry.Clip) return question + " is a copy of its song: clips are made with the word clip.";
    // A later part is sought away from the present window, which applyChange hands on as Away, so
    // that window needs a length. A typed start does without one.
    if (line.What == ChoiceLine::Kind::ClipLater && entry.Clip->Window.Length <= 0) {
      return question + "'s clip has no part to follow: give it a start (" + std::to_string(line.Number) +
             " at 1:05).";
    }
    return {};
  }
  // From here on the change is about a picture, a new search included, so a song is refused
  // whatever was asked.
  if (entry.Song) return question + " is a song: it has no picture.";
  if (!isQuestionPictureName(entry.FileName)) {
    return question + " is a picture of your own (" + shown(entry.FileName) + "): change that file itself.";
  }
  // A question whose picture name another question's picture has (two
  // names that differ in case) was not written, and is not now either.
  const auto holder = std::find_if(round.begin(), round.end(), [&entry](const Entry& other) {
    // Compares addresses, not contents, so that the question is not taken for its own rival. This
    // holds only while entry refers into round and is not a copy.
    return &other != &entry && hasQuestionPicture(other) &&
           fileNameKey(other.FileName) == fileNameKey(entry.FileName);
  });
  // Only the question left without a picture is refused. If questions 2 and 5 share a name but for
  // case and 2 was written, 2 can still change while 5 is told of question 2: the holder's index
  // 1, plus 1.
  if (!hasQuestionPicture(entry) && holder != round.end()) {
    return question + "'s picture would be that of question " + std::to_string(holder - round.begin() + 1) +
           " (" + shown(holder->FileName) + "): give one of them another clue or answer.";
  }
  if (line.What == ChoiceLine::Kind::Alternative) return alternativeRefused(entry, line.Number, line.Letter);
  return {};
}

namespace {

// Other pictures for `entry`, searched for with `words` under its topic's
// rules (see otherPictureSearches), none of them downloaded but for their
// previews. They replace its alternatives when there are any; true then.
bool searchAgain(std::ostream& out, const Services& services, const std::string& outputFolder, Entry& entry,
                 const std::string& words) {
  const std::vector<SearchStep> searches = otherPictureSearches(words, entry.Context);
  // The messages name the request first searched for, which may differ from the typed words; those
  // stand in when there is no search at all.
  const std::string phrase = searches.empty() ? words : searches.front().Request;
  std::vector<LabelledCandidate> found;
  const std::optional<Error> failure =
      addOtherPictures(services, searches, entry.Context == Topic::Flag, entry.Picture.URL, found);
  // A failure counts only when nothing was found. If some searches failed and others gave
  // pictures, those pictures are used and the failure is not mentioned.
  if (found.empty()) {
    if (failure) {
      printFailure(out, "not searched", failure->text());
    } else {
      out << outcomeIndent << "no other pictures for " << shown(phrase) << '\n';
    }
    return false;
  }
  // These pointers lead into found, so it must not grow or shrink until the previews are made.
  std::vector<LabelledCandidate*> previewed;
  for (LabelledCandidate& other : found) previewed.push_back(&other);
  makePreviews(services, outputFolder, previewed);
  // The whole list is replaced, so the letters start again at b and an old letter now means a new
  // picture.
  entry.Alternatives = std::move(found);
  out << outcomeIndent << entry.Alternatives.size() << " other picture(s) for " << shown(phrase) << ": b to "
      << alternativeLetter(entry.Alternatives.size() - 1) << '\n';
  // The question's own picture is unchanged, but true makes answerLine write the review again with
  // the new alternatives.
  return true;
}

// The picture a line asks for, with its record; or why it cannot be had.
Result<NewPicture> pictureFor(const ChoiceLine& line, RunContext& context, const Entry& entry) {
  switch (line.What) {
    case ChoiceLine::Kind::Card: return cardPicture(entry.Answer);
    case ChoiceLine::Kind::Alternative:
      // The letter is in range because applyChange has already passed the line through
      // changeRefused.
      return candidatePicture(context.Sources, entry.Alternatives[alternativeIndex(line.Letter)]);
    case ChoiceLine::Kind::Address: return addressPicture(context.Sources, line.Text);
    case ChoiceLine::Kind::File: return filePicture(line.Text, largestOwnPictureBytes);
    case ChoiceLine::Kind::Sent: return bytesPicture(line.Sent, line.Name);
    default: return std::unexpected(Error::failed({}, {}, "nothing to write"));
  }
}

// Question `entry` took another of its pictures, `letter`: the picture it
// had (`had`, its file's bytes `before`) takes the chosen one's letter when
// it came from an address that can be asked again, else the letter goes.
void swapAlternative(Entry& entry, char letter, const PictureRecord& had, std::string_view before,
                     const std::string& outputFolder) {
  auto& others = entry.Alternatives;
  const auto chosen = others.begin() + static_cast<std::ptrdiff_t>(alternativeIndex(letter));
  // Erasing moves the later pictures up one letter: when c is taken from b, c and d, the former d
  // becomes c.
  if (had.URL.empty()) {
    others.erase(chosen);
    return;
  }
  *chosen = candidateOf(had, previewOf(before, outputFolder, had.URL));
}

}  // namespace

bool applyChange(std::ostream& out, RunContext& context, const std::string& outputFolder,
                 const ChoiceLine& line, std::vector<Entry>& round) {
  if (const std::string refused = changeRefused(line, round); !refused.empty()) {
    out << refused << '\n';
    return false;
  }
  Entry& entry = round[line.Number - 1];
  out << "  [" << line.Number << "] " << shown(entry.Answer) << '\n';
  if (line.What == ChoiceLine::Kind::ClipAt || line.What == ChoiceLine::Kind::ClipLater) {
    // The new clip is cut from the same song and keeps the present clip's Seconds; only the start,
    // or the window to keep away from, is added.
    ClipRequest request{.Seconds = entry.Clip->Seconds};
    if (line.What == ChoiceLine::Kind::ClipAt) request.Start = line.Seconds;
    if (line.What == ChoiceLine::Kind::ClipLater) request.Away = entry.Clip->Window;
    return writeSongClip(out, entry, pathText(toPath(outputFolder) / toPath(entry.FileName)),
                         makeClip(entry.Clip->Song, request));
  }
  if (line.What == ChoiceLine::Kind::Search) {
    return searchAgain(out, context.Sources, outputFolder, entry, line.Text);
  }
  // The picture is obtained before anything is written, so a failure here leaves the question, its
  // file and its letters as they were.
  auto picture = pictureFor(line, context, entry);
  if (!picture) {
    printFailure(out, "not changed", picture.error().text());
    return false;
  }
  const std::string path = pathText(toPath(outputFolder) / toPath(entry.FileName));
  // The picture it has now stays one to choose from, shown by a preview
  // made of its file before the file is replaced.
  const PictureRecord had = entry.Picture;
  // The old file is read only when swapAlternative will need its bytes for a preview, the same
  // case in which it keeps the old picture.
  const bool keepsHad = line.What == ChoiceLine::Kind::Alternative && !had.URL.empty();
  // Has to happen before writeNewPicture replaces the file. A file that cannot be read gives empty
  // bytes and does not stop the change.
  const std::string before = keepsHad ? readWholeFile(path, largestPictureBody).value_or("") : "";
  // The letters are swapped only after the write has succeeded, so they never offer a picture as
  // replaced while the question still has it.
  if (!writeNewPicture(out, entry, path, std::move(*picture))) return false;
  if (line.What == ChoiceLine::Kind::Alternative)
    swapAlternative(entry, line.Letter, had, before, outputFolder);
  return true;
}

namespace {

// A time as the host types it: M:SS, H:MM:SS or whole seconds.
std::optional<double> timeOf(std::string_view text) {
  // Nine characters at most keep std::stoi within an int: the largest number is 999999999.
  if (text.empty() || text.size() > 9) return std::nullopt;
  double seconds = 0;
  std::size_t parts = 0;
  std::size_t start = 0;
  for (;;) {
    // Without a further colon, find gives npos and min turns it into the end of the text, which
    // marks the last part.
    const std::size_t colon = std::min(text.find(':', start), text.size());
    const std::string_view part = text.substr(start, colon - start);
    // After the first part, minutes and seconds have two digits below 60.
    if (!isDigits(part) || (parts > 0 && (part.size() != 2 || std::stoi(std::string(part)) >= 60)) ||
        ++parts > 3) {
      return std::nullopt;
    }
    // Each part shifts the earlier ones up by 60: 1:02:03 goes 1, 62, 3723. The first part has no
    // limit of 60, so 90:00 is 5400.
    seconds = seconds * 60 + std::stoi(std::string(part));
    if (colon == text.size()) return seconds;
    start = colon + 1;
  }
}

}  // namespace

bool hasChoice(const std::vector<Entry>& round) {
  return std::any_of(round.begin(), round.end(),
                     [](const Entry& entry) { return hasQuestionPicture(entry) || entry.Clip.has_value(); });
}

void printChoiceHelp(std::ostream& out, const std::vector<Entry>& round) {
  const bool pictures = std::any_of(round.begin(), round.end(), hasQuestionPicture);
  if (pictures) {
    out << "\nAnother picture for a question: its number on the review page, then the\n"
        << "  letter of another picture, ? and words to search with, card, a picture\n"
        << "  file or a web address (7b, 7 ? eiffel tower, 7 card, 7 photo.jpg,\n"
        << "  7 https://...). An empty line ends.\n";
  }
  if (std::any_of(round.begin(), round.end(), [](const Entry& entry) { return entry.Clip.has_value(); })) {
    // The hint on how to end is added here only when the picture help above, which already has it,
    // was not printed.
    out << "\nAnother part of a song for its clip: its number on the review page, then\n"
        << "  at and where the clip starts, or later for the next loudest part\n"
        << "  (3 at 1:05, 3 later)." << (pictures ? "" : " An empty line ends.") << '\n';
  }
}

// Settles only what the line means, by the first form that fits. Whether the question exists and
// can take the change is left to changeRefused.
ChoiceLine readChoiceLine(std::string_view line) {
  const std::string text = trim(line);
  if (text.empty()) return {ChoiceLine::Kind::End, 0, {}};
  // At most nine digits are taken, so that std::stoul cannot overflow; further digits would count
  // as part of the rest.
  std::size_t digits = 0;
  while (digits < text.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(text[digits])))
    ++digits;
  if (digits == 0) return {};
  const std::size_t number = std::stoul(text.substr(0, digits));
  // Trimming makes "7b" and "7 b" the same.
  std::string rest = trim(std::string_view(text).substr(digits));
  if (rest.starts_with('?')) {
    std::string words = trim(std::string_view(rest).substr(1));
    if (words.empty()) return {ChoiceLine::Kind::NotUnderstood, number, {}};
    return {ChoiceLine::Kind::Search, number, std::move(words)};
  }
  if (lower(rest) == "later") return {ChoiceLine::Kind::ClipLater, number, {}};
  // "at" and anything but a time is a path ("7 at home.jpg").
  if (const std::optional<double> seconds =
          lower(rest).starts_with("at ") ? timeOf(trim(std::string_view(rest).substr(3))) : std::nullopt) {
    // "3 at 1:05" arrives here as question 3 with 65 seconds.
    return {.What = ChoiceLine::Kind::ClipAt, .Number = number, .Text = {}, .Letter = 0, .Seconds = *seconds};
  }
  rest = typedPath(rest);
  if (rest.empty()) return {ChoiceLine::Kind::NotUnderstood, number, {}};
  // A single letter means an alternative, even if a file has that name. It is made lower case
  // because alternativeIndex counts from a small b; the casts are needed because the character
  // functions are undefined for negative values.
  if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    return {ChoiceLine::Kind::Alternative,
            number,
            {},
            static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])))};
  }
  if (lower(rest) == "card") return {ChoiceLine::Kind::Card, number, {}};
  if (isWebAddress(rest)) return {ChoiceLine::Kind::Address, number, rest};
  // What fits nothing above is taken for a file. Whether it exists shows only when applyChange
  // reads it.
  return {ChoiceLine::Kind::File, number, rest};
}

// The caller must deal with Kind::End itself: here it would be refused as question 0. The typed
// text serves only the message for a line not understood.
void answerLine(ChoiceSession& session, const ChoiceLine& line, std::string_view typed) {
  Console& console = session.Dialogue;
  if (line.What == ChoiceLine::Kind::NotUnderstood) {
    console.out << "Not understood: " << shown(typed)
                << ". Type a question's number, then a letter, ? and words, card, a picture file or a web "
                   "address.\n";
    return;
  }
  // A refused or failed change returns false, and the review is then not written again.
  if (applyChange(console.out, session.Context, session.OutputFolder, line, session.Round)) {
    writeReview(console, session.OutputFolder, session.FolderName, session.Round, session.Totals);
  }
}

bool choosePictures(ChoiceSession& session, const std::function<void(const std::string& page)>& openPage) {
  if (!hasChoice(session.Round)) return false;
  Console& console = session.Dialogue;
  if (openPage) openPage(reviewPagePath(session.OutputFolder));
  printChoiceHelp(console.out, session.Round);
  for (;;) {
    console.out << "Change: ";
    const std::optional<std::string> answer = readLine(console);
    if (!answer) {
      console.out << '\n';
      // False tells the end of the input from the empty line below, which gives true.
      return false;
    }
    const ChoiceLine line = readChoiceLine(*answer);
    if (line.What == ChoiceLine::Kind::End) return true;
    answerLine(session, line, *answer);
  }
}

}  // namespace vg
