// The review page.
#include "review.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "console.h"
#include "paths.h"
#include "platform.h"
#include "previews.h"
#include "qqw.h"
#include "round.h"
#include "text.h"
#include "url.h"

namespace vg {

namespace {

// Inline, so that the page needs nothing but itself and the pictures: one
// column on a phone, as many as fit on a wider screen.
constexpr std::string_view style =
    R"(body{margin:0;padding:16px;font:15px/1.4 system-ui,sans-serif;background:#f2f2f2;color:#1e1e1e}
h1{font-size:20px;margin:0 0 4px}
.totals{margin:0 0 8px;color:#444}
.how{margin:0 0 16px;font-size:14px}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(264px,1fr));gap:12px}
.card{background:#fff;border-radius:6px;padding:12px;box-shadow:0 1px 3px rgba(0,0,0,.2);)"
    R"(overflow-wrap:anywhere}
.thumb{display:block;width:240px;height:180px;max-width:100%;object-fit:contain;background:#d8d8d8}
.empty{display:flex;align-items:center;justify-content:center;color:#555}
.card p{margin:4px 0 0}
.number{font-weight:bold;color:#555}
.clue{color:#555}
.answer{font-weight:bold;font-size:17px}
.outcome,.file{font-size:13px}
.file{color:#666}
.failed{outline:2px solid #b3261e}
.failed .outcome{color:#b3261e}
.credit{font-size:13px}
.others{display:flex;flex-wrap:wrap;gap:8px;margin-top:8px}
.others figure{margin:0;width:112px;font-size:12px;line-height:1.3}
.preview{display:block;width:112px;height:84px;object-fit:contain;background:#d8d8d8}
.check{outline:2px solid #b26a00}
.attention{font-size:13px;font-weight:bold;color:#8a5200}
audio{width:100%;margin-top:8px}
.credits{margin-top:20px}
.credits h2{font-size:18px;margin:0 0 8px}
.credits p{margin:2px 0;font-size:14px}
)";

// `text` as a link to `url` when that is a web address, else as text.
void appendLink(std::string& page, std::string_view text, std::string_view url) {
  // Only a web address may become an href; anything else, such as a plain name or an empty
  // address, is shown as text without a link.
  if (!isWebAddress(url)) {
    page.append(escapeHTML(text));
    return;
  }
  // The address is first made requestable and then escaped, since the escaping belongs to the HTML
  // attribute and not to the address itself.
  page.append("<a href=\"")
      .append(escapeHTML(requestableURL(url)))
      .append("\" rel=\"noreferrer\">")
      .append(escapeHTML(text))
      .append("</a>");
}

// Where the picture came from: the label, and the address as a link when it
// is a web address (as text otherwise).
void appendSource(std::string& page, const Entry& question) {
  page.append(escapeHTML(question.Picture.Source));
  if (question.Picture.URL.empty()) return;
  // The space only separates label and address, so a record without a label starts directly with
  // its address.
  if (!question.Picture.Source.empty()) page.push_back(' ');
  appendLink(page, question.Picture.URL, question.Picture.URL);
}

}  // namespace

// `kind` goes into the attribute unescaped, so it must be a plain class name from the code; text
// from questions or records belongs in `text`, which is escaped.
void appendParagraph(std::string& page, std::string_view kind, std::string_view text) {
  page.append("<p class=\"").append(kind).append("\">").append(escapeHTML(text)).append("</p>\n");
}

std::string sizeText(int width, int height) {
  // A width or height of zero or less counts as unknown. The empty result lets callers leave out
  // the size together with its separator.
  if (width <= 0 || height <= 0) return {};
  // The two bytes are the multiplication sign in UTF-8: 1200 and 800 give "1200 × 800".
  return std::to_string(width) + " \xC3\x97 " + std::to_string(height);
}

void appendOutcome(std::string& page, const Entry& question) {
  page.append("<p class=\"outcome\">");
  // The letter is shown only when there is something to choose from; the alternatives then
  // continue from "b" in appendAlternatives.
  if (!question.Alternatives.empty()) {
    // The picture itself is the first of those to choose from.
    page.append("<b>a</b> ");
    if (const std::string size =
            sizeText(question.Picture.Dimensions.Width, question.Picture.Dimensions.Height);
        !size.empty()) {
      page.append(size).append(" \xC2\xB7 ");
    }
  }
  switch (question.Result) {
    case Outcome::Written:
      // A clip counts as cut only when its window has a length. A song without a clip, or with a
      // window of length 0, falls through to "audio copied", and an entry that is no song shows
      // its picture's source.
      if (question.Clip && question.Clip->Window.Length > 0) {
        page.append(escapeHTML(
            clipSummary(question.Clip->Window, question.Clip->SongSeconds, question.Clip->GainDB)));
      } else if (question.Song) {
        page.append("audio copied");
      } else {
        appendSource(page, question);
      }
      break;
    case Outcome::LabelCard: page.append("label card"); break;
    case Outcome::AlreadyThere:
      page.append("already there");
      // The record of a picture already there may be empty, since `process` reads it back only
      // with review on; then the words stand alone without a colon.
      if (!question.Picture.Source.empty() || !question.Picture.URL.empty()) {
        page.append(": ");
        appendSource(page, question);
      }
      break;
    case Outcome::Failed:
      // The clip is tested before the song, so an entry that has both is reported as a clip error.
      page.append(question.Clip   ? "clip error: "
                  : question.Song ? "copy error: "
                                  : "save error: ")
          .append(escapeHTML(failureText(question)));
      break;
    case Outcome::LeftForNetwork:
      page.append("kept for the next run, the network failed: ").append(escapeHTML(failureText(question)));
      break;
  }
  page.append("</p>\n");
}

std::string attentionOf(const Entry& question) {
  // A recorded credit decides alone: each case of the switch returns, so the check further down is
  // reached only by pictures without a credit.
  if (question.Picture.Attribution) {
    switch (reuseOf(*question.Picture.Attribution)) {
      case Reuse::Free: return {};
      case Reuse::NotFree: return "Check before showing: the licence is not free";
      case Reuse::Unknown: return "Check before showing: " + licenceShown(*question.Picture.Attribution);
    }
  }
  // Without a credit, only a picture from an earlier run that has a source label and is no card is
  // flagged. One written in this run without a credit, such as the host's own file, gets no
  // warning, and neither does one whose record names no source.
  if (question.Result == Outcome::AlreadyThere && !question.Picture.Source.empty() &&
      !question.Picture.isCard()) {
    return "Check before showing: no credit recorded in the picture";
  }
  return {};
}

namespace {

// True when `text`, lower-cased, holds `word` or its plural as a whole word.
bool namesWord(const std::string& text, std::string_view word) {
  // The comparison relies on `text` being lower-case already, which doubtOf sees to. The plural is
  // formed with a plain "s", so "map" also finds "maps", but irregular plurals would be missed.
  return containsWord(text, word) || containsWord(text, std::string(word) + "s");
}

}  // namespace

// At most one doubt is returned, the first that applies: card, then map, then flag, then the kinds
// of artwork. A source naming both a map and a painting is therefore reported as a map.
std::string doubtOf(const Entry& question) {
  if (question.Song) return {};
  if (question.Result == Outcome::LabelCard || question.Picture.isCard())
    return "Label card: no photo was found";
  // The space keeps the last word of the label and the start of the address apart, so that
  // whole-word matching still works on both.
  const std::string where = lower(question.Picture.Source + " " + question.Picture.URL);
  if (namesWord(where, "map")) return "Check: the picture may be a map";
  // For a question about a flag, a flag is the picture wanted, so the word raises no doubt there.
  if (question.Context != Topic::Flag && namesWord(where, "flag")) return "Check: the picture may be a flag";
  for (const std::string_view kind : {"painting", "drawing", "illustration", "engraving"}) {
    if (namesWord(where, kind)) return "Check: the picture may be a " + std::string(kind);
  }
  return {};
}

namespace {

// The photo's author and licence as its file states them, the licence
// linked to its terms.
void appendCredit(std::string& page, const Credit& credit) {
  page.append("<p class=\"credit\">Photo: ").append(escapeHTML(authorShown(credit))).append(", ");
  appendLink(page, licenceShown(credit), credit.LicenceURL);
  // The service is named only when the credit records one; author and licence are always written.
  if (!credit.Via.empty()) page.append(", via ").append(escapeHTML(credit.Via));
  page.append("</p>\n");
}

// What is known of an alternative's author and licence: an Openverse
// result tells both; a Wikimedia file's page is asked only when it is
// chosen.
void appendOtherCredit(std::string& page, const Candidate& other) {
  const Credit& credit = other.Attribution;
  // An empty licence alone is not enough: only when a request for the credit is still open can it
  // be read later. With no such request the entry falls through, and what is known is shown as it
  // is.
  if (credit.Licence.empty() && !other.CreditRequest.empty()) {
    page.append("credit read when chosen");
    return;
  }
  page.append(escapeHTML(authorShown(credit))).append(", ");
  appendLink(page, licenceShown(credit), credit.LicenceURL);
}

// The other pictures to choose from, lettered from "b" ("a" is the
// picture itself): each its preview, size, source linked to its address,
// and credit.
void appendAlternatives(std::string& page, std::string_view folderName, const Entry& question) {
  if (question.Alternatives.empty()) return;
  // The previews' folder stands beside the page, as the output folder
  // does: its name is the link's first part.
  const std::string previews = previewFolderPath(std::string(folderName));
  page.append("<div class=\"others\">\n");
  for (std::size_t index = 0; index < question.Alternatives.size(); ++index) {
    const LabelledCandidate& other = question.Alternatives[index];
    // The letter is made a string because it is appended both as the image's alternative text and
    // in the caption; the two must agree with the letter the host types.
    const std::string letter(1, alternativeLetter(index));
    page.append("<figure>");
    // The placeholder carries the same "preview" class as the image, so it takes the same 112 by
    // 84 box and the captions stay in line.
    if (other.Preview.empty()) {
      page.append("<div class=\"preview empty\">no preview</div>");
    } else {
      page.append("<img class=\"preview\" src=\"")
          .append(escapeHTML(fileLink(previews, other.Preview)))
          .append("\" alt=\"")
          .append(letter)
          .append("\" width=\"112\" height=\"84\" loading=\"lazy\">");
    }
    page.append("<figcaption><b>").append(letter).append("</b>");
    if (const std::string size = sizeText(other.Picked.Width, other.Picked.Height); !size.empty()) {
      page.append(" ").append(size);
    }
    page.append("<br>");
    // The source label links to the picture's full address, not to the preview; if that address is
    // no web address, the label stays plain text.
    appendLink(page, other.Source, other.Picked.URL);
    page.append("<br>");
    appendOtherCredit(page, other.Picked);
    page.append("</figcaption></figure>\n");
  }
  page.append("</div>\n");
}

void appendQuestion(std::string& page, std::string_view folderName, std::size_t number,
                    const Entry& question) {
  const bool failed = isFailure(question);
  // A song has no picture to check, so it is never flagged, whatever its picture record holds.
  const std::string attention = question.Song ? std::string() : attentionOf(question);
  // Failure outranks attention for the card's outline. An entry with both gets the "failed" class,
  // but its attention paragraph is still written below.
  page.append(failed              ? "<article class=\"card failed\">\n"
              : attention.empty() ? "<article class=\"card\">\n"
                                  : "<article class=\"card check\">\n");
  const std::string link = fileLink(folderName, question.FileName);
  // The song test comes before the failure test, so a failed song shows the note sign too and is
  // marked as failed only by its outline and outcome line.
  if (question.Song) {
    page.append("<div class=\"thumb empty\">&#9835;</div>\n");
  } else if (failed) {
    page.append("<div class=\"thumb empty\">no picture</div>\n");
  } else {
    page.append("<img class=\"thumb\" src=\"")
        .append(escapeHTML(link))
        .append("\" alt=\"")
        .append(escapeHTML(question.Answer))
        .append("\" width=\"240\" height=\"180\" loading=\"lazy\">\n");
  }
  appendParagraph(page, "number", std::to_string(number));
  appendParagraph(page, "clue", question.Clue);
  appendParagraph(page, "answer", question.Answer);
  if (question.Song) {
    appendParagraph(page, "title", "Title: " + question.Title);
    appendParagraph(page, "artist", "Artist: " + question.Artist);
  }
  appendOutcome(page, question);
  // The credit depends only on the record, not on the outcome, so a picture already there shows
  // its credit as well as a new one.
  if (question.Picture.Attribution) appendCredit(page, *question.Picture.Attribution);
  appendAlternatives(page, folderName, question);
  if (!attention.empty()) appendParagraph(page, "attention", attention);
  appendParagraph(page, "file", question.FileName);
  // A failed song gets no player, as its link could lead to a file that was not written.
  if (question.Song && !failed) {
    page.append("<audio controls preload=\"none\" src=\"").append(escapeHTML(link)).append("\"></audio>\n");
  }
  page.append("</article>\n");
}

}  // namespace

std::vector<std::string> creditsLines(const std::vector<Entry>& questions) {
  std::vector<std::string> lines;
  // Entries are taken in round order and repeats are kept, so two questions with credited pictures
  // give two lines. Both the credits file and the page's credits section come from here, which
  // keeps them the same.
  for (const Entry& question : questions) {
    if (question.Picture.Attribution)
      lines.push_back(creditsLine(question.Answer, *question.Picture.Attribution));
  }
  return lines;
}

std::string creditsText(const std::vector<Entry>& questions) {
  std::string text;
  // Each line gets its line end, the last one too. With no credits the text is empty, which
  // writeReview takes as the sign to remove the file.
  for (const std::string& line : creditsLines(questions)) text.append(line).append(textLineEnd);
  return text;
}

std::string fileLink(std::string_view folderName, std::string_view fileName) {
  // Folder and file are encoded separately so that the slash between them remains a separator.
  // Unencoded, a "#" or "?" in a name would cut the link short. Callers still escape the result
  // for HTML.
  return percentEncoded(folderName) + "/" + percentEncoded(fileName);
}

std::string reviewPage(std::string_view folderName, const std::vector<Entry>& questions,
                       const Tally& totals) {
  std::string page;
  // A first guess to save reallocations, not a limit: 20 questions reserve 4096 + 20 * 700 = 18096
  // bytes, and the string grows if alternatives need more.
  page.reserve(4096 + questions.size() * 700);
  page.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      // The page runs nothing, whatever a name in it might say.
      "<meta http-equiv=\"Content-Security-Policy\" "
      "content=\"script-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'\">\n"
      "<title>Review: ");
  // The folder's name is text from outside the page and is escaped at both places it appears, here
  // in the title and below in the heading.
  page.append(escapeHTML(folderName))
      .append("</title>\n<style>\n")
      .append(style)
      .append("</style>\n</head>\n<body>\n");
  page.append("<header>\n<h1>Review: ").append(escapeHTML(folderName)).append("</h1>\n<p class=\"totals\">");
  page.append(std::to_string(questions.size()))
      .append(" question(s): photos ")
      .append(std::to_string(totals.Written))
      .append(" · already there ")
      .append(std::to_string(totals.AlreadyThere))
      .append(" · label cards ")
      .append(std::to_string(totals.LabelCards))
      .append(" · failed ")
      .append(std::to_string(totals.Failed))
      .append("</p>\n");
  // The hint is left out when no entry of the round has a question picture, as there would be
  // nothing to change in the way it describes.
  if (std::any_of(questions.begin(), questions.end(), hasQuestionPicture)) {
    // The console asks for changes after writing the page.
    appendParagraph(
        page, "how",
        "To give a question another picture, type in the tool's window its number and the letter of "
        "another picture (7b), ? and other words to search with (7 ? eiffel tower), card, a "
        "picture file or a web address, then reload this page.");
  }
  page.append("</header>\n<main>\n");
  // Numbers on the page count from 1, so the "7b" of the hint means questions[6] and its first
  // alternative.
  for (std::size_t index = 0; index < questions.size(); ++index)
    appendQuestion(page, folderName, index + 1, questions[index]);
  page.append("</main>\n");
  // Without credits the whole section is left out, heading included.
  if (const std::vector<std::string> lines = creditsLines(questions); !lines.empty()) {
    // Plain lines, so that they paste onto a closing slide as they stand.
    page.append("<section class=\"credits\">\n<h2>Credits</h2>\n");
    for (const std::string& line : lines) appendParagraph(page, "line", line);
    page.append("</section>\n");
  }
  page.append("</body>\n</html>\n");
  return page;
}

namespace {

// Writes `text` to `path` through its temporary file and says where it is,
// or why not: `what` is "Review page" or "Credits".
void writeBeside(Console& console, std::string_view what, const std::string& path, std::string_view text) {
  // A failure is only printed and not returned, so a credits file that can't be written doesn't
  // keep the review page from being written after it.
  if (auto written = writeFileThroughPart(path, text); !written) {
    console.out << what << " not written: " << shown(written.error().text()) << '\n';
    return;
  }
  console.out << what << ": " << shown(path) << '\n';
}

}  // namespace

void writeReview(Console& console, const std::string& outputFolder, std::string_view folderName,
                 const std::vector<Entry>& round, const Tally& totals) {
  // The credits text is built from the round as it stands now, so calling this again after a
  // picture changed brings the credits file and the page up to date together.
  if (const std::string credits = creditsText(round); !credits.empty()) {
    writeBeside(console, "Credits", creditsFilePath(outputFolder), credits);
  } else {
    // A file written before (the photo it credited changed to a card, or
    // lost its record) would name what the round no longer shows.
    std::error_code ignored;
    // The error code form does not throw. There is often no such file, and failing to remove one
    // must not stop the page from being written.
    std::filesystem::remove(toPath(creditsFilePath(outputFolder)), ignored);
  }
  writeBeside(console, "Review page", reviewPagePath(outputFolder), reviewPage(folderName, round, totals));
  // From here on this set hides the function `shown` that writeBeside uses for printing; text
  // printed further down in this method would need another name for one of them.
  std::set<std::string> shown;
  for (const Entry& entry : round) {
    for (const LabelledCandidate& other : entry.Alternatives) shown.insert(other.Preview);
  }
  // This needs the previews of the whole round, collected above: passing those of a single
  // question would make the other questions' previews count as unused.
  removeUnusedPreviews(outputFolder, shown);
}

}  // namespace vg
