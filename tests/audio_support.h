// Test helpers that make real audio files with ffmpeg, the way a user's
// songs are made: a short tone in the container of the file's extension,
// with the given tags.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vg::test {

struct AudioTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string extraArguments;  // ffmpeg output options, such as "-id3v2_version 4"
  std::string coverFile;       // a JPEG or PNG file to attach as the cover
};

// Writes a one-second tone to `path` in the format its extension names,
// with the tags that are not empty. Throws when ffmpeg fails.
void makeAudio(const std::filesystem::path& path, const AudioTags& tags = {});

// Puts a picture of exactly `bytes` bytes into the ID3v2 tag of an MP3 file.
void addMp3Picture(const std::filesystem::path& path, std::size_t bytes);

// Sets a tag property ("TITLE", "ARTIST"…) of an audio file, several
// values as its format holds them: one ID3v2.4 frame with the values apart,
// a comment for each, an MP4 list.
void setTag(const std::filesystem::path& path, const std::string& key,
            const std::vector<std::string>& values);

// A song of `seconds` made by ffmpeg in the format its extension names:
// pink noise whose level follows `volume`, an ffmpeg expression of the time
// t in seconds (such as "if(between(t,80,110),1,0.03)"), at `rate` Hz in
// `channels` channels. Throws when ffmpeg fails.
struct SongShape {
  double seconds = 60;
  std::string volume = "1";
  int rate = 44100;
  int channels = 2;
};
void makeSong(const std::filesystem::path& path, const SongShape& shape);

// What ffmpeg, a measure apart from the program's, reads of an audio
// file: its length, its integrated loudness (LUFS) and true peak (dBTP)
// by its ebur128 filter, its sample rate and channels, and its tags and
// those of its streams (lower-case key=value lines).
struct AudioMeasure {
  double seconds = 0;
  double loudness = 0;
  double truePeak = 0;
  int rate = 0;
  int channels = 0;
  std::string tags;
};
AudioMeasure measureAudio(const std::filesystem::path& path);

}  // namespace vg::test
