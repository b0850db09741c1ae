// A song question's clip, written and recorded.
#include "song_clip.h"

#include "console.h"
#include "paths.h"

namespace vg {

bool writeSongClip(std::ostream& out, Entry& entry, const std::string& destination, const ClipRequest& request) {
  SongClip& record = *entry.Clip;
  Result<Clip> clip = makeClip(record.Song, request);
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

}  // namespace vg
