// Song questions and audio copies.
#include "music.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "paths.h"
#include "platform.h"
#include "round.h"
#include "shuffle.h"
#include "song_clip.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vg {

MusicMode chooseMusicMode(Console& console, MusicMode chosen) {
  if (chosen != MusicMode::Ask) return chosen;
  constexpr std::string_view prompt =
      "\n"
      "  This folder contains songs.\n"
      "  What should the Vinegrid answer be?\n"
      "\n"
      "    [S] SONG title\n"
      "    [A] ARTIST name\n"
      "\n"
      "  Type S or A, then Enter: ";
  const std::vector<Choice> modes{{'s', "the song title"}, {'a', "the artist name"}};
  return askChoice(console, prompt, modes, 0, OnUnknown::TakeDefault) == 1 ? MusicMode::Artist
                                                                           : MusicMode::Song;
}

namespace {

// The letters (Unicode L*) and decimal digits (Nd) of the text, in order.
// Invalid UTF-8 bytes are dropped.
std::string lettersOnly(std::string_view text) {
  std::string out;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = position;
    const char32_t c = decodeNext(text, position);
    if (isLetter(c) || isDecimalDigit(c)) out.append(text.substr(start, position - start));
  }
  return out;
}

// Lower case, then the first character in upper case.
std::string titleCase(std::string_view text) {
  const std::string lowered = lower(text);
  if (lowered.empty()) return lowered;
  std::size_t position = 0;
  const char32_t first = decodeNext(lowered, position);
  std::string out;
  if (first == replacementCharacter && position == 1) {
    out += lowered[0];  // an invalid byte stays as it is
  } else {
    appendUTF8(out, toUpper(first));
  }
  out.append(lowered, position);
  return out;
}

}  // namespace

std::string gridWord(std::string_view text) { return titleCase(lettersOnly(text)); }

std::vector<musicQ> buildMusicQuestions(std::ostream& out, const std::vector<Track>& tracks, MusicMode mode) {
  std::vector<musicQ> questions;
  std::set<std::string> answers;
  for (const Track& track : tracks) {
    const std::string& fileName = track.Name;
    if (!track.IsAudio) {
      out << "  skip  (not an audio file)  " << shown(fileName) << '\n';
      continue;
    }
    std::string title = cleanTitle(track.Title);
    const std::string artist = cleanArtist(track.Artist);
    bool placeholder = false;  // the file name is a ripper's "Track 01"
    if (title.empty()) {
      const std::string stem = readableStem(fileName);
      title = cleanTitle(stem);
      placeholder = namesNothing(stem);
    }
    musicQ question;
    if (mode == MusicMode::Artist) {
      if (artist.empty()) continue;
      question = {"Name the artist", gridWord(artist), artist, track.Path, title, artist};
    } else {
      if (title.empty()) continue;
      question = {"Name the song", gridWord(title), title + " \u2014 " + artist, track.Path, title, artist};
      if (placeholder) question.Answer.clear();
    }
    if (question.Answer.empty()) {
      out << "  skip  (no usable name)  " << shown(fileName) << '\n';
      continue;
    }
    if (const std::size_t letters = countCharacters(question.Answer); letters > longestGridWord) {
      out << "  skip  " << shown(question.Answer) << "  (" << letters << " letters, max 14)  "
          << shown(fileName) << '\n';
      continue;
    }
    if (!answers.insert(lower(question.Answer)).second) continue;
    questions.push_back(std::move(question));
  }
  return questions;
}

namespace {

// The extension of a song's copy: its own, lower-cased, when it is one of
// the audio extensions, else ".mp3"; a clip's is ".mp3".
std::string songExtension(const musicQ& question, const RunOptions& options) {
  if (options.ClipSeconds > 0) return ".mp3";
  std::string extension = lower(extensionOf(lastElement(question.Audio)));
  if (std::find(audioExts.begin(), audioExts.end(), extension) == audioExts.end()) extension = ".mp3";
  return extension;
}

}  // namespace

Result<> copyFile(const std::string& source, const std::string& destination) {
  if (sameFile(source, destination)) {
    return std::unexpected(Error::failed("copy", source, "it is the destination itself"));
  }
  return writeThroughPart(destination,
                          [&source](const std::string& part) { return copyFileBytes(source, part); });
}

namespace {

// True when the song question `question`'s file `destination` is there
// already and stays: kept from an earlier run (unless refreshed), or the
// song itself (a copy of an earlier run found as a track too, never
// copied onto itself).
bool songThere(const musicQ& question, const std::string& destination, const RunOptions& options) {
  return keptFromEarlierRun(destination, presentSongBytes, options.Refresh) ||
         sameFile(question.Audio, destination);
}

// The song question `question` copied, or with the word clip clipped (its
// clip taken from `clips`), as `fileName` into `outputFolder`, its lines
// on `out`: its source, then what became of it.
Entry copySong(std::ostream& out, const musicQ& question, const std::string& outputFolder,
               const std::string& fileName, const RunOptions& options, ClipsAhead& clips, std::size_t index) {
  out << outcomeIndent << shown(question.Source) << "\n";
  out.flush();
  const std::string destination = pathText(toPath(outputFolder) / toPath(fileName));
  Entry entry{.Song = true,
              .FileName = fileName,
              .Clue = question.Clue,
              .Answer = question.Answer,
              .Title = question.Title,
              .Artist = question.Artist};
  if (options.ClipSeconds > 0) {
    entry.Clip = SongClip{.Song = question.Audio, .Seconds = static_cast<double>(options.ClipSeconds)};
  }
  if (songThere(question, destination, options)) {
    out << outcomeIndent << "already there\n";
    entry.Result = Outcome::AlreadyThere;
  } else if (entry.Clip) {
    writeSongClip(out, entry, destination, clips.take(index));
  } else if (auto copied = copyFile(question.Audio, destination); !copied) {
    entry.Result = Outcome::Failed;
    entry.Failure = std::move(copied.error());
    printFailure(out, "copy error", failureText(entry));
  } else {
    printWritten(out, "audio", fileName);
    entry.Result = Outcome::Written;
  }
  return entry;
}

}  // namespace

std::vector<Entry> processMusicFolder(Console& console, const std::string& folder,
                                      const std::string& outputFolder, const RunOptions& options,
                                      std::mt19937_64& random, RoundSoFar* round) {
  const std::vector<Track> tracks = collectTracks(folder, outputFolder);
  console.out << "\n  Read " << tracks.size() << " audio file(s)\n";
  if (tracks.empty()) {
    console.out << "  No mp3 / m4a / flac / wav files found.\n";
    return {};
  }
  const MusicMode mode = chooseMusicMode(console, options.Mode);
  console.out << "  Mode: " << (mode == MusicMode::Artist ? "ARTIST" : "SONG") << "\n"
              << "  Hidden word must be 14 letters or fewer (16-letter grid).\n";
  std::vector<musicQ> questions = buildMusicQuestions(console.out, tracks, mode);
  const std::size_t total = questions.size();
  console.out << "  " << total << " unique Vinegrid question(s)\n";

  const fs::path out = outputFolder.empty() ? toPath(folder) / "REZA_Vinegrid" : toPath(outputFolder);
  (void)createFolders(pathText(out));  // a failure shows up in each copy
  if (options.Numbered) shuffleInPlace(questions, random);
  std::vector<RoundQuestion> named;
  for (const musicQ& question : questions)
    named.push_back({question.Clue, question.Answer, songExtension(question, options)});
  std::vector<std::string> songs;
  for (const musicQ& question : questions) songs.push_back(question.Audio);
  // Once the songs are named, the clips of those not there yet are made ahead.
  std::vector<bool> asked(questions.size(), false);
  std::optional<ClipsAhead> clips;
  RoundSoFar alone;
  std::vector<Entry> entries = handleRound(
      console.out, pathText(out), named, options.Numbered, round != nullptr ? *round : alone,
      [&](std::size_t index, const std::string& fileName) {
        return copySong(console.out, questions[index], pathText(out), fileName, options, *clips, index);
      },
      [&](const std::vector<std::string>& names) {
        for (std::size_t index = 0; index < names.size(); ++index) {
          asked[index] = options.ClipSeconds > 0 &&
                         !songThere(questions[index], pathText(out / toPath(names[index])), options);
        }
        clips.emplace(std::move(songs), std::move(asked), options.ClipSeconds);
      });
  console.out << "\n  Saved into:\n    " << shown(pathText(out)) << '\n';
  return entries;
}

}  // namespace vg
