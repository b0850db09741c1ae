// A song question's clip, written and recorded.
#include "song_clip.h"

#include <algorithm>
#include <thread>

#include "console.h"
#include "paths.h"

namespace vg {

bool writeSongClip(std::ostream& out, Entry& entry, const std::string& destination, Result<Clip> clip) {
  SongClip& record = *entry.Clip;
  Result<> written = clip ? writeFileThroughPart(destination, clip->MP3) : std::unexpected(clip.error());
  if (!written) {
    printFailure(out, "clip error", written.error().text());
    // A clip that has no file yet fails; one that has keeps it.
    if (entry.Result == Outcome::Failed) entry.Failure = std::move(written.error());
    return false;
  }
  record.Window = clip->Window;
  record.SongSeconds = clip->SongSeconds;
  record.GainDB = clip->GainDB;
  printWritten(out, clipSummary(clip->Window, clip->SongSeconds, clip->GainDB), lastElement(destination));
  entry.Result = Outcome::Written;
  entry.Failure.reset();
  return true;
}

ClipsAhead::ClipsAhead(std::vector<std::string> songs, std::vector<bool> asked, double seconds, Maker maker)
    : songs_(std::move(songs)),
      asked_(std::move(asked)),
      seconds_(seconds),
      maker_(std::move(maker)),
      ahead_(std::max(1u, std::thread::hardware_concurrency())),
      clips_(songs_.size()) {
  asked_.resize(songs_.size(), true);
}

ClipsAhead::~ClipsAhead() {
  // Clips started and never taken are waited for: their threads read the songs' names.
  for (auto& clip : clips_) {
    if (clip.valid()) clip.wait();
  }
}

Result<Clip> ClipsAhead::take(std::size_t index) {
  asked_[index] = true;
  std::size_t started = 0;
  for (std::size_t next = index; next < songs_.size() && started < ahead_; ++next) {
    if (!asked_[next]) continue;
    ++started;
    if (clips_[next].valid()) continue;
    clips_[next] = std::async(std::launch::async,
                              [this, song = songs_[next]] { return maker_(song, {.Seconds = seconds_}); });
  }
  return clips_[index].get();
}

}  // namespace vg
