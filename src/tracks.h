// Audio tracks: finding the audio files under a folder and reading a clean
// title and artist for each, from its tags (TagLib) or, where a tag is
// missing or looks wrong, from its file name. Prints nothing and never
// fails: a file that cannot be read is named from its file name.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

class Pattern;

struct Track {
  std::string Path;    // the song folder joined with the file's path below it
  std::string Name;    // the file's own name, the last element of Path
  std::string Title;   // cleaned; may be empty
  std::string Artist;  // cleaned; the first artist of the tag; may be empty
  std::string Album;   // trimmed; empty without tags
  // An attached picture of more than 2000 bytes. Part of a track's record
  // for whatever shows songs with their covers; the program itself does
  // not read it today.
  bool HasCover = false;
  bool IsAudio = true;  // false for a file that is plainly no audio (empty, text)
};

// The audio file extensions, lower case with the dot.
inline constexpr std::array<std::string_view, 12> audioExts{
    ".mp3", ".m4a", ".mp4", ".aac", ".flac", ".ogg", ".oga", ".opus", ".wav", ".wma", ".aif", ".aiff"};

// Pictures in tags count as covers only above this many bytes.
inline constexpr std::size_t smallestCoverBytes = 2000;

// The name-cleaning patterns, compiled once on first use.
const Pattern& reBrackets();     // a bracketed remark: ( or [ to the next ) or ]
const Pattern& reFeat();         // a featuring credit and all after it
const Pattern& reVersion();      // a dash and a version suffix at the end
const Pattern& reTrackNo();      // nothing but one to three digits
const Pattern& reTrackPrefix();  // a leading track number and its separators
const Pattern& reDashSplit();    // a dash with white space on both sides

// Every audio file under `folder`, read, in walk order (entries in
// ascending byte order, subfolders in place, links not followed), except
// those in the subfolder `outputFolder` (see walkFolder).
std::vector<Track> collectTracks(const std::string& folder, const std::string& outputFolder = {});

// How many files collectTracks would read, without reading them.
std::size_t countTracks(const std::string& folder, const std::string& outputFolder = {});

// The track at `path`, whose file name is `name`: tags where usable, else
// names from the file name. Only a regular file's tags are read.
Track readTrack(const std::string& path, const std::string& name);
// The same, with the name taken from the path: the one-file entry point
// (the walk already knows each name).
Track readTrack(const std::string& path);
// The track of audio data in memory named `name` (its Path is the name too):
// the same reading as readTrack's, without a file.
Track readTrackData(std::string_view data, const std::string& name);

struct NameParts {
  std::string Artist;
  std::string Title;
};
// Artist and title from a file name without its extension: "Artist - Title",
// a leading track number dropped; without a dash only a title.
NameParts parseFilename(std::string_view stem);

// True when the trimmed text is empty or one to three digits.
bool looksLikeTrackNo(std::string_view text);

// True for looksLikeTrackNo and for the names rippers and players put where
// they know none: "Track 01", "Audio Track 04", "Unknown", "Unknown Artist"
// (any case). Such a tag or file name counts as missing.
bool looksLikeNoName(std::string_view text);

// True for looksLikeNoName and for what compilations put where the artist
// goes: "Various Artists", "Various", "VA" (any case). Such an artist tag
// or file name names nobody.
bool looksLikeNoArtist(std::string_view text);

// A file name as a name to read, without its extension: UTF-8 (a name in
// another code page taken as Windows-1252) in Unicode NFC. The file on disk
// keeps its bytes.
std::string readableStem(std::string_view name);

// True when a file name's stem names no song: it, or the title that
// parseFilename finds in it, is a placeholder ("Track 01", "01.mp3").
bool namesNothing(std::string_view stem);

// How much of a file looksLikeAudio is given.
inline constexpr unsigned audioSniffBytes = 64 * 1024;

// True when `start`, a file's first bytes, begins as an audio file of one of
// the formats audioExts name: a container's signature (ID3, FLAC, Ogg, RIFF
// WAVE, AIFF, ASF, ADIF AAC), an MP4 box a file may begin with (`ftyp`,
// `moov`, `mdat`, `free`, `wide`, `skip`), or an MP3 or AAC frame header.
// False for an empty file, text, or a picture given an audio name. A file
// it says nothing of is still audio when the tag reader reads it.
bool looksLikeAudio(std::string_view start);

// True when the title, ignoring case and outer white space, equals the
// non-empty nameArtist or artist.
bool artistLooksLikeTitle(std::string_view title, std::string_view nameArtist, std::string_view artist);

// Without underscores, bracketed remarks, featuring credits and version
// suffixes, white space collapsed.
std::string cleanTitle(std::string_view text);

// cleanTitle, then one leading "the ", "a " or "an " removed.
std::string cleanArtist(std::string_view text);

}  // namespace vg
