// The choice in the browser beside the console's.
#include "browser_choice.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "choice_routes.h"
#include "choice_server.h"
#include "paths.h"
#include "platform.h"
#include "text.h"

namespace vg {

namespace {

// How long the page's wait for the end of the round is held before it is
// answered anyway: a browser may give up on a request that waits too long.
constexpr std::chrono::seconds longestWait{50};

// What the run's thread is asked to do next: a console line (nothing at
// the end of the console's input) or a request of the page, answered
// through Reply. A request dropped unanswered breaks its promise, and the
// page hears that the round is finished.
struct Asked {
  bool FromConsole = false;
  std::optional<std::string> Line;
  PageRequest Request;
  std::promise<PageAnswer> Reply;
};

// The one way work reaches the run's thread, in the order it came.
class AskQueue {
 public:
  // False once closed to the page: the page's request is answered by its
  // asker. The console's lines are always taken.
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

  // Closes the queue to the page and answers its requests still waiting.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->FromConsole) {
        ++it;
      } else {
        it->Reply.set_value(finishedAnswer());
        it = waiting_.erase(it);
      }
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Asked> waiting_;
  bool closed_ = false;
};

// The console's lines, read on a thread of their own so that the page is
// answered while the console waits for the host: one line each time the
// run's thread asks for the next, handed on as it was typed. It never
// decides what a line means, and reads nothing it was not asked for.
class LineReader {
 public:
  LineReader(std::istream& in, AskQueue& queue) : in_(in), queue_(queue), thread_([this] { read(); }) {}
  // Stops the thread: at once when it waits to be asked, after the line
  // being read otherwise.
  ~LineReader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    asked_.notify_one();
    thread_.join();
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  void readNext() {
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
    }
    asked_.notify_one();
  }

  // True while a line asked for has not come.
  bool reading() {
    std::lock_guard lock(mutex_);
    return wanted_ || busy_;
  }

 private:
  void read() {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        asked_.wait(lock, [this] { return wanted_ || stop_; });
        if (stop_) return;
        wanted_ = false;
        busy_ = true;
      }
      std::string text;
      std::optional<std::string> line;
      if (std::getline(in_, text)) line = trim(text);
      const bool atEnd = !line;
      queue_.push({.FromConsole = true, .Line = std::move(line), .Request = {}, .Reply = {}});
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      if (atEnd) return;
    }
  }

  std::istream& in_;
  AskQueue& queue_;
  std::mutex mutex_;
  std::condition_variable asked_;
  bool wanted_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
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

// The served choice's server, threads and files, and their end: however
// the choice ends, exceptions included, the page's wait ends, every
// request waiting is answered, the console's reader is joined, the server
// stops and the leading page goes.
class ServedChoice {
 public:
  explicit ServedChoice(Console& console) : console_(console), tied_(console.in.tie(nullptr)) {}

  ~ServedChoice() {
    finish();
    if (std::uncaught_exceptions() > exceptions_ && reader_ && reader_->reading()) {
      console_.out << "\nThe choice stopped: press Enter to go on.\n";
      console_.out.flush();
    }
    reader_.reset();
    server_.reset();  // waits for the page's requests under way, all answered by now
    console_.in.tie(tied_);
    if (!leading_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(toPath(leading_), ignored);
    }
  }
  ServedChoice(const ServedChoice&) = delete;
  ServedChoice& operator=(const ServedChoice&) = delete;

  // Starts the server and the console's reader; gives the page's address.
  Result<std::string> start() {
    auto server = ChoiceServer::start([this](const PageRequest& request) { return asked(request); });
    if (!server) return std::unexpected(std::move(server.error()));
    server_ = std::move(*server);
    reader_ = std::make_unique<LineReader>(console_.in, queue_);
    return server_->address();
  }

  // Shows the page with `openPage`, through a page that leads there.
  void show(const std::string& address, const std::function<void(const std::string& page)>& openPage) {
    if (!openPage) return;
    const auto random = secureRandomBytes(8);
    if (!random) return;
    const std::string leading =
        pathText(toPath(temporaryFolder()) / toPath("vinegrid-choose-" + hexText(*random) + ".html"));
    if (!writePrivateFile(leading, leadingPage(address))) return;
    leading_ = leading;
    openPage(leading_);
  }

  void readNextLine() { reader_->readNext(); }
  Asked next() { return queue_.pop(); }

  // The next console line, the page's requests answered that the round is
  // finished.
  std::optional<std::string> nextLine() {
    for (;;) {
      Asked asked = queue_.pop();
      if (asked.FromConsole) return std::move(asked.Line);
      asked.Reply.set_value(finishedAnswer());
    }
  }

  // Ends the page's wait and closes the queue to the page.
  void finish() {
    {
      std::lock_guard lock(endMutex_);
      ended_ = true;
    }
    endSignal_.notify_all();
    queue_.close();
  }

 private:
  // A request of the page, on the server's threads: the wait for the end
  // is held here; every other goes to the run's thread.
  PageAnswer asked(const PageRequest& request) {
    if (request.Method == "GET" && request.Path == "/wait") {
      std::unique_lock lock(endMutex_);
      endSignal_.wait_for(lock, longestWait, [this] { return ended_; });
      return waitAnswer(ended_);
    }
    Asked work{.FromConsole = false, .Line = {}, .Request = request, .Reply = {}};
    std::future<PageAnswer> answer = work.Reply.get_future();
    if (!queue_.push(std::move(work))) return finishedAnswer();
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return finishedAnswer();
    }
  }

  Console& console_;
  std::ostream* tied_;
  const int exceptions_ = std::uncaught_exceptions();
  AskQueue queue_;
  std::mutex endMutex_;
  std::condition_variable endSignal_;
  bool ended_ = false;
  std::string leading_;
  std::unique_ptr<LineReader> reader_;
  std::unique_ptr<ChoiceServer> server_;
};

void prompt(Console& console) {
  console.out << "Change: ";
  console.out.flush();
}

// After the page's Done: the closing wait, on the console's next line. A
// change the host typed before the wait was shown is answered first, and
// the wait asked again.
bool closingWait(ChoiceSession& session, ServedChoice& served) {
  served.finish();
  Console& console = session.Dialogue;
  console.out << "\nThe round is finished in the browser.\n";
  for (;;) {
    printClosingWait(console.out);
    console.out.flush();
    const std::optional<std::string> line = served.nextLine();
    const ChoiceLine change = line ? readChoiceLine(*line) : ChoiceLine{};
    if (change.What == ChoiceLine::Kind::End || change.What == ChoiceLine::Kind::NotUnderstood) return true;
    answerLine(session, change, *line);
    served.readNextLine();
  }
}

}  // namespace

bool chooseInBrowser(ChoiceSession& session, const std::function<void(const std::string& page)>& openPage,
                     const std::function<void(const std::string& address)>& serving) {
  if (!hasChoice(session.Round)) return false;
  Console& console = session.Dialogue;
  ServedChoice served(console);
  const Result<std::string> address = served.start();
  if (!address) {
    console.out << "The page cannot be served for choosing (" << address.error().text() << ").\n";
    return choosePictures(session, openPage);
  }
  console.out << "\nChoose in the browser: " << *address << '\n';
  served.show(*address, openPage);
  if (serving) serving(*address);
  printChoiceHelp(console.out, session.Round);
  prompt(console);
  served.readNextLine();
  for (;;) {
    Asked asked = served.next();
    if (asked.FromConsole) {
      if (!asked.Line || asked.Line->empty()) {
        if (!asked.Line) console.out << '\n';
        return asked.Line.has_value();
      }
      answerLine(session, readChoiceLine(*asked.Line), *asked.Line);
      prompt(console);
      served.readNextLine();
      continue;
    }
    const bool done = endsTheRound(asked.Request);
    asked.Reply.set_value(answerPage(session, asked.Request));
    if (done) return closingWait(session, served);
    if (asked.Request.Method == "POST") prompt(console);
  }
}

}  // namespace vg
