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

}  // namespace vg::test
