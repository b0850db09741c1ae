// The host's last word on the round's pictures: after a run with the word
// review, the console takes one line at a time that gives a question of
// the review page another picture (one the search saw, a label card, a
// picture file of the host's own, or a picture at a web address), writes
// it under the question's name with its record, and writes the page and
// the credits again.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "context.h"
#include "outcome.h"

namespace vg {

// Files larger than this are not read as a picture of the host's own.
inline constexpr std::uintmax_t largestOwnPictureBytes = 64 * 1024 * 1024;

// What a line of the choice asks.
struct ChoiceLine {
  enum class Kind {
    End,          // an empty line
    Card,         // "7 card"
    Alternative,  // "7b": one of the other pictures the search saw
    Search,       // "7 ? WORDS": other pictures, searched for with other words
    File,         // "7 PATH" (double quotes around it removed)
    Sent,         // a picture the page sent: its bytes in Sent
    Address,      // "7 https://…"
    ClipAt,       // "7 at 1:12": a song's clip from there
    ClipLater,    // "7 later": the next loudest part of a song
    NotUnderstood,
  };
  Kind What = Kind::NotUnderstood;
  std::size_t Number = 0;  // the question's number on the page
  std::string Text;        // the path, the address or the words
  char Letter = 0;         // an alternative's letter, lower-case
  double Seconds = 0;      // where a clip starts
  // The name a picture sent by the page had, for its credit; empty
  // otherwise.
  std::string Name = {};
  std::string Sent = {};  // the bytes of a picture the page sent
};

// What a choice works on, together: the console it talks on, the run's
// context, the output folder and its name, the round (the page's entries,
// numbered from 1) and the run's totals.
struct ChoiceSession {
  Console& Dialogue;
  RunContext& Context;
  const std::string& OutputFolder;
  std::string_view FolderName;
  std::vector<Entry>& Round;
  const Tally& Totals;
};

// Why the change `line` asks for cannot be made to the question it names
// in `round` (the page's entries, numbered from 1), in the words the
// console shows: no such question, a song (for a picture) or a picture (for
// a clip), a song copied rather than clipped, a clip of an earlier run that
// has no known window to follow, a picture of the host's own, a picture
// name another question's picture has, or an alternative it does not have;
// empty when it can be made.
std::string changeRefused(const ChoiceLine& line, const std::vector<Entry>& round);

// The line as the choice reads it: a number, a space or none, then a
// single letter (an alternative), "?" and words, "card" (any case), "at"
// and a time (M:SS, H:MM:SS or seconds), "later", a web address (see
// isWebAddress) or a path.
ChoiceLine readChoiceLine(std::string_view line);

// Makes the change `line` asks for to the question it names in `round` and
// prints what became of it on `out` (or why it cannot be made): the one
// path of every change, from the console or from the page. True when the
// question changed.
bool applyChange(std::ostream& out, RunContext& context, const std::string& outputFolder,
                 const ChoiceLine& line, std::vector<Entry>& round);

// Answers the console's line `line` (typed as `typed`): the change it asks
// for, the page and the credits written again after it (see writeReview,
// with the session's totals), or that it was not understood.
void answerLine(ChoiceSession& session, const ChoiceLine& line, std::string_view typed);

// True when the round has something to choose: a question picture or a
// song's clip.
bool hasChoice(const std::vector<Entry>& round);

// The lines that say how to change a picture (when the round has one) and
// a clip (when it has one).
void printChoiceHelp(std::ostream& out, const std::vector<Entry>& round);

// Asks, one line at a time until an empty line or the end of input, which
// question of the session's round takes which picture, or which part of
// its song a clip takes (see answerLine); each change is written at once
// (the old picture stays when the new one cannot be had). Asks nothing
// when the round has no question picture and no clip; shows the page with
// `openPage` (when given) before the first line. Gives true when an empty
// line ended it.
bool choosePictures(ChoiceSession& session,
                    const std::function<void(const std::string& page)>& openPage = {});

}  // namespace vg
