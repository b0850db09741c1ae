// The choosing page's addresses.
#include "choice_routes.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "choice_page.h"
#include "decode.h"
#include "paths.h"
#include "platform.h"
#include "review.h"
#include "round.h"
#include "text.h"

namespace vg {

namespace {

// Writes compact JSON with UTF-8 left as it is. Messages can repeat names and typed words, so
// bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
PageAnswer json(const nlohmann::json& value, int status = 200) {
  return {.Status = status,
          .Type = "application/json",
          .Body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

// Has the ok and message of a change's answer but no row, so the script shows the message and
// leaves the row as it stands.
PageAnswer refusal(std::string_view message, int status) {
  return json({{"ok", false}, {"message", message}}, status);
}

PageAnswer notFound() { return {.Status = 404, .Body = "Not found\n"}; }

// A file of the round's, sent from the file itself; not found when it is
// not there.
PageAnswer file(const std::string& path, std::string type) {
  // With the error code the test does not throw; a path that cannot be examined counts as not
  // found, as does a folder.
  std::error_code error;
  if (!std::filesystem::is_regular_file(toPath(path), error)) return notFound();
  return {.Status = 200, .Type = std::move(type), .File = path};
}

// The number in `text` when it is 1 to `count`, by digits alone.
std::optional<std::size_t> questionNumber(std::string_view text, std::size_t count) {
  // The length is tested first so that stoul cannot overflow: six digits fit. In a round of 20,
  // "7" gives 7, while "0" and "21" give nothing.
  if (text.size() > 6 || !isDigits(text)) return std::nullopt;
  const std::size_t number = std::stoul(std::string(text));
  if (number < 1 || number > count) return std::nullopt;
  return number;
}

// A picture name the page sent, as the credit names it: its last part,
// without control characters, at most longestSentName bytes of whole
// characters.
std::string sentName(std::string_view name) {
  std::string clean;
  for (const char c : lastElement(name)) {
    // The byte is compared as unsigned because char may be signed, and the bytes of non-ASCII
    // characters would then be negative and be dropped.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  }
  if (clean.size() > longestSentName) {
    // clean[cut] is the first byte to be dropped. While it is a continuation byte its character
    // began earlier, so the cut moves back to that beginning: a two-byte character lying across
    // the limit is dropped whole.
    std::size_t cut = longestSentName;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
    clean.resize(cut);
  }
  return clean.empty() ? "picture" : clean;
}

// Each load of the page draws a new nonce, and the same text goes into the page and its policy.
// Without random bytes no page is given, since a nonce must not be predictable.
PageAnswer page(const ChoiceSession& session) {
  const auto random = secureRandomBytes(16);
  if (!random) return {.Status = 500, .Body = "No random source\n"};
  const std::string nonce = hexText(*random);
  PageAnswer answer{.Status = 200,
                    .Type = "text/html; charset=utf-8",
                    .Body = choosingPage(session.FolderName, session.Round, nonce)};
  answer.Policy = choosingPolicy(nonce);
  return answer;
}

// A picture, preview or song, by question number (and letter):
// /picture/7, /audio/7, /preview/7/b.
PageAnswer served(const ChoiceSession& session, std::string_view path) {
  // Drops the leading slash, so /preview/7/b gives preview, 7 and b. The min is for an empty path,
  // where substr(1) would throw.
  const std::vector<std::string_view> parts =
      partsOf(path.substr(std::min<std::size_t>(1, path.size())), '/');
  if (parts.size() < 2) return notFound();
  const std::optional<std::size_t> number = questionNumber(parts[1], session.Round.size());
  if (!number) return notFound();
  const Entry& entry = session.Round[*number - 1];
  // The path is built from the entry's own file name; the request only picks the question and the
  // letter.
  const std::string own = pathText(toPath(session.OutputFolder) / toPath(entry.FileName));
  const std::string extension = lower(extensionOf(entry.FileName));
  if (parts[0] == "picture" && parts.size() == 2 && hasQuestionPicture(entry)) {
    return file(own, extension == ".png" ? "image/png" : "image/jpeg");
  }
  if (parts[0] == "audio" && parts.size() == 2 && entry.Song) {
    return file(own, extension == ".mp3" ? "audio/mpeg" : "application/octet-stream");
  }
  // Letters start at b, so d is index 2 and needs at least three alternatives. The test against b
  // keeps the subtraction from going below zero, and the index check below sets the upper end.
  if (parts[0] == "preview" && parts.size() == 3 && parts[2].size() == 1 && parts[2][0] >= 'b') {
    const std::size_t index = static_cast<std::size_t>(parts[2][0] - 'b');
    if (index >= entry.Alternatives.size() || entry.Alternatives[index].Preview.empty()) return notFound();
    return file(
        pathText(toPath(previewFolderPath(session.OutputFolder)) / toPath(entry.Alternatives[index].Preview)),
        "image/jpeg");
  }
  return notFound();
}

// Runs `line` as the console would, its lines on the console too, and
// answers with the question's row and what became of it.
PageAnswer run(ChoiceSession& session, const ChoiceLine& line, std::string_view asked) {
  // The outcome is collected as text first because it goes to two places, the console and the
  // browser's message.
  std::ostringstream said;
  const bool changed = applyChange(said, session.Context, session.OutputFolder, line, session.Round);
  Console& console = session.Dialogue;
  console.out << "\nFrom the browser: " << shown(asked) << '\n' << said.str();
  if (changed) writeReview(console, session.OutputFolder, session.FolderName, session.Round, session.Totals);
  console.out.flush();
  nlohmann::json reply{{"ok", changed}, {"message", trim(said.str())}};
  // A change may name a question that is not there, such as 0, since only uploads check the number
  // beforehand. The row is built after the change, so it shows the new state.
  if (line.Number >= 1 && line.Number <= session.Round.size())
    reply["row"] = choosingRow(line.Number, session.Round[line.Number - 1]);
  return json(reply);
}

PageAnswer change(ChoiceSession& session, const PageRequest& request) {
  // With exceptions off, a body that is not JSON gives a discarded value, which fails the object
  // test below.
  const nlohmann::json body = nlohmann::json::parse(request.Body, nullptr, false);
  if (!body.is_object() || !body.contains("question") || !body["question"].is_number_unsigned() ||
      !body.contains("line") || !body["line"].is_string()) {
    return refusal("Not a change.", 400);
  }
  const std::string words = body["line"].get<std::string>();
  // Builds the line the console would have read: question 7 with "? red fox" becomes "7 ? red
  // fox", so both share one reader.
  const std::string text = std::to_string(body["question"].get<std::size_t>()) + " " + words;
  if (words.size() > 2100) return refusal("Too long.", 400);
  const ChoiceLine line = readChoiceLine(text);
  // Files come from the page as their bytes, never as a path.
  if (line.What == ChoiceLine::Kind::File || line.What == ChoiceLine::Kind::End ||
      line.What == ChoiceLine::Kind::NotUnderstood) {
    return refusal("Not understood: " + words, 400);
  }
  return run(session, line, text);
}

// The body is the picture's bytes and nothing else, so the question and the name come in the
// query.
PageAnswer upload(ChoiceSession& session, const PageRequest& request) {
  const auto question = request.Query.find("question");
  const std::optional<std::size_t> number =
      question == request.Query.end() ? std::nullopt : questionNumber(question->second, session.Round.size());
  if (!number) return refusal("No such question.", 400);
  // The bytes decide whether this is a picture, not its name or declared type.
  if (pictureExtension(request.Body).empty()) return refusal("Not a JPEG or PNG picture.", 415);
  const auto name = request.Query.find("name");
  const std::string shownName = sentName(name == request.Query.end() ? "" : name->second);
  const ChoiceLine line{.What = ChoiceLine::Kind::Sent,
                        .Number = *number,
                        .Text = {},
                        .Letter = 0,
                        .Seconds = 0,
                        .Name = shownName,
                        .Sent = request.Body};
  return run(session, line, std::to_string(*number) + " " + shownName);
}

}  // namespace

PageAnswer answerPage(ChoiceSession& session, const PageRequest& request) {
  if (request.Method == "GET" && request.Path == "/") return page(session);
  if (request.Method == "GET") return served(session, request.Path);
  if (request.Path == "/change") return change(session, request);
  if (request.Path == "/upload") return upload(session, request);
  // This only words the answer; it changes nothing in the session.
  if (endsTheRound(request)) {
    return json({{"ok", true}, {"finished", true}, {"message", "The round is finished."}});
  }
  return notFound();
}

bool endsTheRound(const PageRequest& request) { return request.Method == "POST" && request.Path == "/done"; }

// The finished flag makes the script hide its tools and stop sending, and the false ok shows the
// message as a refusal.
PageAnswer finishedAnswer() {
  return json({{"ok", false}, {"finished", true}, {"message", "The round is finished."}});
}

// On false the script asks again at once; on true it closes the page's tools.
PageAnswer waitAnswer(bool finished) { return json({{"finished", finished}}); }

}  // namespace vg
