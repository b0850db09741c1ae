// The choice in the browser beside the console's.
#include "browser_choice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <istream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "choice.h"
#include "choice_page.h"
#include "choice_server.h"
#include "decode.h"
#include "paths.h"
#include "platform.h"
#include "review.h"
#include "round.h"
#include "text.h"

namespace vg {

namespace {

// What the run's thread is asked to do next: a console line (nothing at
// the end of the console's input) or a request of the page, whose answer
// it gives through `Reply`.
struct Asked {
  bool FromConsole = false;
  std::optional<std::string> Line;
  PageRequest Request;
  std::promise<PageAnswer>* Reply = nullptr;
};

class AskQueue {
 public:
  // False once closed: the asker answers for itself.
  bool push(Asked asked) {
    {
      std::lock_guard lock(mutex_);
      if (closed_ && !asked.FromConsole) return false;
      waiting_.push_back(std::move(asked));
    }
    ready_.notify_one();
    return true;
  }
  Asked pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !waiting_.empty(); });
    Asked asked = std::move(waiting_.front());
    waiting_.pop_front();
    return asked;
  }
  // Closes the queue to the page; gives the page's requests still waiting.
  std::vector<Asked> close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    std::vector<Asked> left;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->FromConsole) {
        ++it;
      } else {
        left.push_back(std::move(*it));
        it = waiting_.erase(it);
      }
    }
    return left;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Asked> waiting_;
  bool closed_ = false;
};

PageAnswer json(const nlohmann::json& value, int status = 200) {
  return {.Status = status,
          .Type = "application/json",
          .Body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

PageAnswer finishedAnswer() {
  return json({{"ok", false}, {"finished", true}, {"message", "The round is finished."}});
}

PageAnswer notFound() { return {.Status = 404, .Body = "Not found\n"}; }

// The number in `text` when it is 1 to `count`, by digits alone.
std::optional<std::size_t> questionNumber(std::string_view text, std::size_t count) {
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
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  }
  if (clean.size() > longestSentName) {
    std::size_t cut = longestSentName;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
    clean.resize(cut);
  }
  return clean.empty() ? "picture" : clean;
}

// The choice's state on the run's thread.
struct BrowserChoice {
  Console& Out;
  RunContext& Context;
  const std::string& OutputFolder;
  std::string_view FolderName;
  std::vector<Entry>& Round;
  const Tally& Totals;

  PageAnswer file(const std::string& path, std::string type) const {
    auto bytes = readWholeFile(path, 64 * 1024 * 1024);
    if (!bytes) return notFound();
    return {.Status = 200, .Type = std::move(type), .Body = std::move(*bytes)};
  }

  PageAnswer page() const {
    const auto random = secureRandomBytes(16);
    if (!random) return {.Status = 500, .Body = "No random source\n"};
    const std::string nonce = hexText(*random);
    PageAnswer answer{
        .Status = 200, .Type = "text/html; charset=utf-8", .Body = choosingPage(FolderName, Round, nonce)};
    answer.Policy = choosingPolicy(nonce);
    return answer;
  }

  // A picture, preview or song, by question number (and letter).
  PageAnswer served(std::string_view path) const {
    const auto parts = [&path] {
      std::vector<std::string_view> found;
      for (std::size_t start = 1; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        found.push_back(path.substr(start, slash - start));
        start = slash + 1;
      }
      return found;
    }();
    if (parts.size() < 2) return notFound();
    const std::optional<std::size_t> number = questionNumber(parts[1], Round.size());
    if (!number) return notFound();
    const Entry& entry = Round[*number - 1];
    const std::string own = pathText(toPath(OutputFolder) / toPath(entry.FileName));
    const std::string extension = lower(extensionOf(entry.FileName));
    if (parts[0] == "picture" && parts.size() == 2 && hasQuestionPicture(entry)) {
      return file(own, extension == ".png" ? "image/png" : "image/jpeg");
    }
    if (parts[0] == "audio" && parts.size() == 2 && entry.Song) {
      return file(own, extension == ".mp3" ? "audio/mpeg" : "application/octet-stream");
    }
    if (parts[0] == "preview" && parts.size() == 3 && parts[2].size() == 1 && parts[2][0] >= 'b') {
      const std::size_t index = static_cast<std::size_t>(parts[2][0] - 'b');
      if (index >= entry.Alternatives.size() || entry.Alternatives[index].Preview.empty()) return notFound();
      return file(
          pathText(toPath(previewFolderPath(OutputFolder)) / toPath(entry.Alternatives[index].Preview)),
          "image/jpeg");
    }
    return notFound();
  }

  // Runs `line` as the console would, its lines on the console too, and
  // answers with the question's row and what became of it.
  PageAnswer run(const ChoiceLine& line, std::string_view asked) {
    std::ostringstream said;
    const bool changed = applyChange(said, Context, OutputFolder, line, Round);
    Out.out << "\nFrom the browser: " << shown(asked) << '\n' << said.str();
    if (changed) writeReview(Out, OutputFolder, FolderName, Round, Totals);
    Out.out.flush();
    nlohmann::json reply{{"ok", changed}, {"message", trim(said.str())}};
    if (line.Number >= 1 && line.Number <= Round.size())
      reply["row"] = choosingRow(line.Number, Round[line.Number - 1]);
    return json(reply);
  }

  PageAnswer change(const PageRequest& request) {
    const nlohmann::json body = nlohmann::json::parse(request.Body, nullptr, false);
    if (!body.is_object() || !body.contains("question") || !body["question"].is_number_unsigned() ||
        !body.contains("line") || !body["line"].is_string()) {
      return json({{"ok", false}, {"message", "Not a change."}}, 400);
    }
    const std::string words = body["line"].get<std::string>();
    const std::string text = std::to_string(body["question"].get<std::size_t>()) + " " + words;
    if (words.size() > 2100) return json({{"ok", false}, {"message", "Too long."}}, 400);
    const ChoiceLine line = readChoiceLine(text);
    // Files come from the page as their bytes, never as a path.
    if (line.What == ChoiceLine::Kind::File || line.What == ChoiceLine::Kind::End ||
        line.What == ChoiceLine::Kind::NotUnderstood) {
      return json({{"ok", false}, {"message", "Not understood: " + words}}, 400);
    }
    return run(line, text);
  }

  PageAnswer upload(const PageRequest& request) {
    const auto question = request.Query.find("question");
    const std::optional<std::size_t> number =
        question == request.Query.end() ? std::nullopt : questionNumber(question->second, Round.size());
    if (!number) return json({{"ok", false}, {"message", "No such question."}}, 400);
    const std::string kind(pictureExtension(request.Body));
    if (kind.empty()) return json({{"ok", false}, {"message", "Not a JPEG or PNG picture."}}, 415);
    const auto name = request.Query.find("name");
    const std::string shownName = sentName(name == request.Query.end() ? "" : name->second);
    const auto random = secureRandomBytes(16);
    if (!random) return json({{"ok", false}, {"message", "No random source."}}, 500);
    // Stored under a name of the program's own, apart from the round.
    const std::string stored =
        pathText(toPath(temporaryFolder()) / toPath("vinegrid-picture-" + hexText(*random) + kind));
    if (auto written = writePrivateFile(stored, request.Body); !written) {
      return json({{"ok", false}, {"message", written.error().text()}}, 500);
    }
    ChoiceLine line{.What = ChoiceLine::Kind::File,
                    .Number = *number,
                    .Text = stored,
                    .Letter = 0,
                    .Seconds = 0,
                    .Name = shownName};
    PageAnswer answer = run(line, std::to_string(*number) + " " + shownName);
    std::error_code ignored;
    std::filesystem::remove(toPath(stored), ignored);
    return answer;
  }

  PageAnswer handle(const PageRequest& request, bool& done) {
    if (request.Method == "GET" && request.Path == "/") return page();
    if (request.Method == "GET") return served(request.Path);
    if (request.Path == "/change") return change(request);
    if (request.Path == "/upload") return upload(request);
    if (request.Path == "/done") {
      done = true;
      return json({{"ok", true}, {"finished", true}, {"message", "The round is finished."}});
    }
    return notFound();
  }
};

// A page that sends the browser on to `address`: what the browser is
// opened with, so that the secret never stands on a command line.
std::string leadingPage(const std::string& address) {
  const std::string link = escapeHTML(address);
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" "
         "content=\"no-referrer\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         link + "\"><title>Vinegrid Converter</title></head><body><a href=\"" + link +
         "\">Choose in the browser</a></body></html>\n";
}

}  // namespace

bool chooseInBrowser(Console& console, RunContext& context, const std::string& outputFolder,
                     std::string_view folderName, std::vector<Entry>& round, const Tally& totals,
                     const std::function<void(const std::string& page)>& openPage,
                     const std::function<void(const std::string& address)>& serving) {
  if (!hasChoice(round)) return false;
  AskQueue queue;
  std::atomic<bool> ended = false;
  // The page keeps one request waiting for the end, so that it says the
  // round is finished however it ended; answered after a while anyway, as
  // a browser may give up on a request that waits too long.
  std::mutex endMutex;
  std::condition_variable endSignal;
  const auto end = [&] {
    {
      std::lock_guard lock(endMutex);
      ended = true;
    }
    endSignal.notify_all();
  };
  auto server = ChoiceServer::start([&queue, &ended, &endMutex, &endSignal](const PageRequest& request) {
    if (request.Method == "GET" && request.Path == "/wait") {
      std::unique_lock lock(endMutex);
      endSignal.wait_for(lock, std::chrono::seconds(50), [&ended] { return ended.load(); });
      return json({{"finished", ended.load()}});
    }
    if (ended) return finishedAnswer();
    std::promise<PageAnswer> reply;
    std::future<PageAnswer> answer = reply.get_future();
    if (!queue.push({.FromConsole = false, .Line = {}, .Request = request, .Reply = &reply})) {
      return finishedAnswer();
    }
    return answer.get();
  });
  if (!server) {
    console.out << "The page cannot be served for choosing (" << server.error().text() << ").\n";
    return choosePictures(console, context, outputFolder, folderName, round, totals, openPage);
  }
  const std::string address = (*server)->address();
  console.out << "\nChoose in the browser: " << address << '\n';
  std::string leading;
  if (openPage) {
    if (const auto random = secureRandomBytes(8)) {
      leading = pathText(toPath(temporaryFolder()) / toPath("vinegrid-choose-" + hexText(*random) + ".html"));
      if (writePrivateFile(leading, leadingPage(address))) {
        openPage(leading);
      } else {
        leading.clear();
      }
    }
  }
  if (serving) serving(address);
  printChoiceHelp(console.out, round);

  // The console's lines are read on their own thread, so that the page is
  // answered while the console waits for the host.
  console.out << "Change: ";
  console.out.flush();
  // Reading must not flush the console's output from the reader's thread
  // while this one writes to it.
  std::ostream* const tied = console.in.tie(nullptr);
  std::thread reader([&queue, &console, &ended] {
    for (;;) {
      std::string text;
      std::optional<std::string> line;
      if (std::getline(console.in, text)) line = trim(text);
      const bool last = !line || line->empty();
      queue.push({.FromConsole = true, .Line = std::move(line), .Request = {}, .Reply = nullptr});
      // After the page's Done, the one line read is the closing wait's.
      if (last || ended) return;
    }
  });

  BrowserChoice choice{console, context, outputFolder, folderName, round, totals};
  bool endedByLine = false;
  bool readerDone = false;
  for (bool done = false; !done;) {
    Asked asked = queue.pop();
    if (asked.FromConsole) {
      if (!asked.Line || asked.Line->empty()) {
        readerDone = true;
        endedByLine = asked.Line.has_value();
        if (!asked.Line) console.out << '\n';
        break;
      }
      answerLine(console, context, outputFolder, folderName, round, totals, readChoiceLine(*asked.Line),
                 *asked.Line);
      console.out << "Change: ";
      console.out.flush();
      continue;
    }
    const bool change = asked.Request.Method == "POST" && asked.Request.Path != "/done";
    asked.Reply->set_value(choice.handle(asked.Request, done));
    if (change && !done) {
      console.out << "Change: ";
      console.out.flush();
    }
  }
  end();
  for (Asked& left : queue.close()) left.Reply->set_value(finishedAnswer());
  if (!leading.empty()) {
    std::error_code ignored;
    std::filesystem::remove(toPath(leading), ignored);
  }
  if (!readerDone) {
    // Done in the page: the console's next line is the closing wait.
    console.out << "\nThe round is finished in the browser.\n\nPress Enter to close...";
    console.out.flush();
    while (!queue.pop().FromConsole) {
    }
    reader.join();
    console.in.tie(tied);
    server->reset();
    return true;
  }
  reader.join();
  console.in.tie(tied);
  server->reset();  // waits for the page's requests under way
  return endedByLine;
}

}  // namespace vg
