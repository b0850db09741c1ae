// Track discovery and tag reading.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "tracks.h"

#include <pcre2.h>
#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bytes.h"
#include "paths.h"
#include "pattern.h"
#include "platform.h"
#include "text.h"

namespace vg {

namespace {

// The patterns are matched on UTF-8 characters; invalid bytes never match
// and stay in the text. "\s" is spelled out as the five ASCII white-space
// characters (PCRE2's would also take a vertical tab) and "$" is the end of
// the text only.
constexpr std::uint32_t nameOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY;
#define VG_SPACE "[\\t\\n\\f\\r ]"

// Keeps TagLib's diagnostics off the console.
class SilentDebugListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void silenceTagLib() {
  static SilentDebugListener listener;
  static const bool set = (TagLib::setDebugListener(&listener), true);
  (void)set;
}

// Tag texts are cut to this many bytes: the name-cleaning patterns take
// time that grows with the square of a text's length (a title of 20,000
// spaces took 1.5 s), and no real title, artist or album comes near it.
constexpr std::size_t longestTagText = 512;

std::string utf8(const TagLib::String& text) {
  std::string bytes = text.to8Bit(true);
  if (bytes.size() > longestTagText) {
    std::size_t end = longestTagText;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;  // a whole character
    bytes.resize(end);
  }
  return trim(bytes);
}

std::size_t id3v2Picture(TagLib::ID3v2::Tag* tag) {
  if (tag == nullptr) return 0;
  for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
      return picture->picture().size();
    }
  }
  return 0;
}

template <typename PictureList>
std::size_t firstPicture(PictureList pictures) {
  return pictures.isEmpty() ? 0 : pictures.front()->data().size();
}

// The size of the attached picture of whichever format the file is; 0 when
// there is none.
std::size_t pictureSize(TagLib::File* file) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) return id3v2Picture(mpeg->ID3v2Tag());
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) return firstPicture(flac->pictureList());
  if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
    return vorbis->tag() ? firstPicture(vorbis->tag()->pictureList()) : 0;
  }
  if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
    return opus->tag() ? firstPicture(opus->tag()->pictureList()) : 0;
  }
  if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (mp4->tag() == nullptr || !mp4->tag()->contains("covr")) return 0;
    const TagLib::MP4::CoverArtList covers = mp4->tag()->item("covr").toCoverArtList();
    return covers.isEmpty() ? 0 : covers.front().data().size();
  }
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return id3v2Picture(wav->ID3v2Tag());
  if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return id3v2Picture(aiff->tag());
  if (auto* asf = dynamic_cast<TagLib::ASF::File*>(file)) {
    if (asf->tag() == nullptr) return 0;
    const TagLib::ASF::AttributeList pictures = asf->tag()->attribute("WM/Picture");
    return pictures.isEmpty() ? 0 : pictures.front().toPicture().picture().size();
  }
  return 0;
}

struct Tags {
  bool audio = true;  // false when the bytes are plainly no audio format
  bool found = false;
  std::string title, artist, album;
  std::size_t pictureBytes = 0;
};

// ---- ASF ------------------------------------------------------------------
// TagLib's ASF reader believes the record counts in a file's header: a
// count of 65,535 in an object of a few bytes makes it build 65,535 empty
// attributes past the end of the file (half a second and 60 MB for a 5 KB
// file). Such a header is refused before TagLib sees it: every count must
// fit the object that holds it, and every object the header.

constexpr std::string_view asfHeaderGUID("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                                         16);
constexpr std::string_view asfExtendedContentGUID(
    "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
constexpr std::string_view asfHeaderExtensionGUID(
    "\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16);
constexpr std::string_view asfMetadataGUID("\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA",
                                           16);
constexpr std::string_view asfMetadataLibraryGUID(
    "\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54", 16);

// True when the objects from `begin` to `end` of `header` lie within it and
// the record counts of those that hold tags fit their objects: at least 6
// bytes an attribute, 12 a metadata record.
bool asfObjectsFit(std::string_view header, std::size_t begin, std::size_t end, std::uint64_t objects) {
  std::size_t at = begin;
  for (std::uint64_t index = 0; index < objects && at < end; ++index) {
    if (end - at < 24) return false;
    const std::string_view guid = header.substr(at, 16);
    const std::uint64_t size = readNumber(header, at + 16, 8, false);
    if (size < 24 || size > end - at) return false;
    const std::size_t body = at + 24;
    const std::uint64_t room = size - 24;
    const auto countFits = [&](int recordBytes) {
      return room >= 2 && readNumber(header, body, 2, false) * recordBytes <= room - 2;
    };
    if (guid == asfExtendedContentGUID && !countFits(6)) return false;
    if ((guid == asfMetadataGUID || guid == asfMetadataLibraryGUID) && !countFits(12)) return false;
    if (guid == asfHeaderExtensionGUID) {
      // A reserved GUID and word, then the size of the objects inside.
      if (room < 22) return false;
      const std::uint64_t inner = readNumber(header, body + 18, 4, false);
      if (inner > room - 22 || !asfObjectsFit(header, body + 22, body + 22 + inner, ~std::uint64_t{0})) {
        return false;
      }
    }
    at += size;
  }
  return true;
}

// False for data in an ASF container whose header claims more than it
// holds; true for anything else.
bool plausibleASF(TagLib::IOStream& stream) {
  stream.seek(0);
  const TagLib::ByteVector start = stream.readBlock(30);
  stream.seek(0);
  if (start.size() < 30 || std::string_view(start.data(), 16) != asfHeaderGUID) return true;
  const std::string_view fixed(start.data(), start.size());
  const std::uint64_t headerSize = readNumber(fixed, 16, 8, false);
  const auto length = static_cast<std::uint64_t>(std::max<long>(stream.length(), 0));
  if (headerSize < 30 || headerSize > length) return false;
  // TagLib counts in unsigned long, 32 bits on Windows; the header fits in
  // the stream's length, which is a long.
  const TagLib::ByteVector header = stream.readBlock(static_cast<unsigned long>(headerSize));
  stream.seek(0);
  if (header.size() != headerSize) return false;
  return asfObjectsFit(std::string_view(header.data(), header.size()), 30, header.size(),
                       readNumber(fixed, 24, 4, false));
}

// An audio file's bytes in memory, under the file name whose extension
// tells TagLib its format.
class NamedByteStream : public TagLib::ByteVectorStream {
 public:
  NamedByteStream(const TagLib::ByteVector& data, std::string name)
      : TagLib::ByteVectorStream(data), name_(std::move(name)) {}
  TagLib::FileName name() const override { return name_.c_str(); }

 private:
  std::string name_;
};

// The tags TagLib finds in `stream`; nothing found when it does not know
// the format or the data cannot be read.
Tags readTags(TagLib::IOStream& stream) {
  Tags tags;
  try {
    silenceTagLib();
    // Nearly every audio file shows what it is in its first bytes; only
    // one that does not is looked at further, and then by the tag reader
    // itself, which knows more layouts than the first bytes tell.
    bool sniffed = false;
    for (const unsigned length : {512u, audioSniffBytes}) {
      stream.seek(0);
      const TagLib::ByteVector start = stream.readBlock(length);
      stream.seek(0);
      if (looksLikeAudio(std::string_view(start.data(), start.size()))) {
        sniffed = true;
        break;
      }
      if (start.size() < length) break;
    }
    if (!plausibleASF(stream)) return tags;
    // Without a sign in its first bytes a file is audio when the tag
    // reader finds sound of some length in it: some readers take any bytes
    // (an empty file or text) for a valid file without sound.
    TagLib::FileRef file(&stream, !sniffed);
    if (!sniffed && (file.isNull() || file.audioProperties() == nullptr ||
                     file.audioProperties()->lengthInMilliseconds() <= 0)) {
      tags.audio = false;
      return tags;
    }
    if (file.isNull() || file.tag() == nullptr) return tags;
    tags.found = true;
    // TagLib's tag() of a WAV file is its ID3v2 tag alone; the RIFF INFO
    // list that most programs write fills what that leaves empty.
    TagLib::Tag* info = nullptr;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file.file())) info = wav->InfoTag();
    const auto field = [&](TagLib::String (TagLib::Tag::*read)() const) {
      std::string text = utf8((file.tag()->*read)());
      if (text.empty() && info != nullptr) text = utf8((info->*read)());
      return text;
    };
    tags.title = field(&TagLib::Tag::title);
    // A tag may hold several artists, which TagLib's artist() joins with a
    // space; the first is the lead performer.
    const TagLib::StringList artists = file.file()->properties()["ARTIST"];
    tags.artist = artists.isEmpty() ? field(&TagLib::Tag::artist) : utf8(artists.front());
    tags.album = field(&TagLib::Tag::album);
    tags.pictureBytes = pictureSize(file.file());
  } catch (const std::exception&) {
    tags = Tags{};  // a file TagLib cannot cope with is named from its file name
  }
  return tags;
}

// The tags of the file at `path`, read through a read-only stream.
Tags readFileTags(const std::string& path) {
  // Only a regular file is opened: opening a named pipe would wait for a
  // writer that never comes.
  std::error_code error;
  if (!std::filesystem::is_regular_file(toPath(path), error)) return {};
  try {
    TagLib::FileStream stream(toPath(path).c_str(), true);
    if (!stream.isOpen()) return {};
    return readTags(stream);
  } catch (const std::exception&) {
    return {};
  }
}

// The track's names from its tags where usable, else from its file name.
Track nameTrack(const std::string& path, const std::string& name, const Tags& tags) {
  const std::string stem = readableStem(name);
  const NameParts fromName = parseFilename(stem);

  Track track;
  track.Path = path;
  track.Name = name;
  track.IsAudio = tags.audio;
  std::string title = nfc(tags.title);
  std::string artist = nfc(tags.artist);
  track.Album = nfc(tags.album);
  track.HasCover = tags.pictureBytes > smallestCoverBytes;

  // A ripper's placeholder ("Track 01", "Unknown Artist") is no name.
  if (looksLikeNoArtist(artist)) artist.clear();
  if (looksLikeNoName(title)) title.clear();
  if (!fromName.Artist.empty() && !looksLikeNoArtist(fromName.Artist) && artist.empty())
    artist = fromName.Artist;
  if (!fromName.Title.empty() && !looksLikeNoName(fromName.Title) &&
      (title.empty() || artistLooksLikeTitle(title, fromName.Artist, artist))) {
    title = fromName.Title;
  }
  if (title.empty() && !namesNothing(stem)) title = cleanTitle(reTrackPrefix().removeAll(stem));
  track.Title = looksLikeNoName(title) ? std::string() : cleanTitle(title);
  track.Artist = cleanArtist(artist);
  return track;
}

std::string collapseWhiteSpace(std::string_view text) {
  std::string out;
  std::size_t position = 0;
  bool pendingSpace = false;
  while (position < text.size()) {
    const std::size_t start = position;
    const char32_t c = decodeNext(text, position);
    const bool invalid = c == replacementCharacter && position - start == 1;
    if (!invalid && isWhiteSpace(c)) {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out.append(text.substr(start, position - start));
  }
  return out;
}

std::string replaceUnderscores(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

}  // namespace

const Pattern& reBrackets() {
  static const Pattern pattern("(?i)[\\(\\[][^\\)\\]]*[\\)\\]]", nameOptions);
  return pattern;
}

const Pattern& reFeat() {
  static const Pattern pattern("(?i)" VG_SPACE "+(feat\\.?|ft\\.?|featuring|vs\\.?|with)" VG_SPACE "+.*$",
                               nameOptions);
  return pattern;
}

const Pattern& reVersion() {
  static const Pattern pattern("(?i)" VG_SPACE "*[-\u2013\u2014]" VG_SPACE
                               "*(remaster(ed)?.*|radio edit.*|live.*|deluxe.*|single version.*)$",
                               nameOptions);
  return pattern;
}

const Pattern& reTrackNo() {
  static const Pattern pattern("^[0-9]{1,3}$", nameOptions);
  return pattern;
}

const Pattern& reTrackPrefix() {
  static const Pattern pattern("(?i)^(?:track" VG_SPACE "*)?[0-9]{1,3}[\\.\\)\\-_\\t\\n\\f\\r ]+",
                               nameOptions);
  return pattern;
}

const Pattern& reDashSplit() {
  static const Pattern pattern(VG_SPACE "+[-\u2013\u2014]" VG_SPACE "+", nameOptions);
  return pattern;
}

namespace {

// True for a file name (not a folder) the song walk admits: not hidden,
// with an extension in audioExts in any case.
bool isAudioFileName(std::string_view name) {
  if (name.starts_with('.')) return false;
  const std::string extension = lower(extensionOf(name));
  return std::find(audioExts.begin(), audioExts.end(), extension) != audioExts.end();
}

}  // namespace

std::vector<Track> collectTracks(const std::string& folder, const std::string& outputFolder) {
  std::vector<Track> tracks;
  walkFolder(
      folder,
      [&tracks](const std::string& path, const std::string& name) {
        if (isAudioFileName(name)) tracks.push_back(readTrack(path, name));
      },
      outputFolder);
  return tracks;
}

std::size_t countTracks(const std::string& folder, const std::string& outputFolder) {
  std::size_t count = 0;
  walkFolder(
      folder,
      [&count](const std::string&, const std::string& name) {
        if (isAudioFileName(name)) ++count;
      },
      outputFolder);
  return count;
}

Track readTrack(const std::string& path) { return readTrack(path, std::string(lastElement(path))); }

Track readTrack(const std::string& path, const std::string& name) {
  return nameTrack(path, name, readFileTags(path));
}

Track readTrackData(std::string_view data, const std::string& name) {
  NamedByteStream stream(TagLib::ByteVector(data.data(), static_cast<unsigned>(data.size())), name);
  return nameTrack(name, name, readTags(stream));
}

NameParts parseFilename(std::string_view stem) {
  const std::string text = trim(reTrackPrefix().removeAll(trim(replaceUnderscores(stem))));
  NameParts parts;
  const auto first = reDashSplit().find(text);
  if (!first) {
    parts.Title = text;
    return parts;
  }
  parts.Artist = trim(std::string_view(text).substr(0, first->begin));
  const auto second = reDashSplit().find(text, first->end);
  const std::size_t titleEnd = second ? second->begin : text.size();
  parts.Title = trim(std::string_view(text).substr(first->end, titleEnd - first->end));
  return parts;
}

bool looksLikeTrackNo(std::string_view text) {
  const std::string trimmed = trim(text);
  return trimmed.empty() || reTrackNo().match(trimmed).has_value();
}

bool looksLikeNoName(std::string_view text) {
  static const Pattern placeholder("(?i)^(?:(?:audio" VG_SPACE "+)?track" VG_SPACE
                                   "*[0-9]{1,3}|unknown(?:" VG_SPACE "+artist)?)$",
                                   nameOptions);
  return looksLikeTrackNo(text) || placeholder.match(trim(text)).has_value();
}

bool looksLikeNoArtist(std::string_view text) {
  static const Pattern compilation("(?i)^(?:various(?:" VG_SPACE "+artists)?|va)$", nameOptions);
  return looksLikeNoName(text) || compilation.match(trim(text)).has_value();
}

std::string readableStem(std::string_view name) {
  std::string readable = nfc(utf8OrWindows1252(name));
  readable.resize(readable.size() - extensionOf(readable).size());
  return readable;
}

bool namesNothing(std::string_view stem) {
  const auto placeholder = [](std::string_view text) { return !trim(text).empty() && looksLikeNoName(text); };
  return placeholder(parseFilename(stem).Title) || placeholder(cleanTitle(stem));
}

namespace {

// An MPEG audio (MP3) or ADTS (AAC) frame header at `at`: the sync bits,
// then no reserved version, layer, bit rate or sampling rate.
bool frameHeaderAt(std::string_view bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return false;
  const auto b1 = static_cast<unsigned char>(bytes[at + 1]), b2 = static_cast<unsigned char>(bytes[at + 2]);
  if (static_cast<unsigned char>(bytes[at]) != 0xFF || (b1 & 0xE0) != 0xE0) return false;
  if ((b1 & 0xF6) == 0xF0) return ((b2 >> 2) & 0x0F) < 13;  // ADTS: layer 0, a known sampling index
  const int version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3;
  return version != 1 && layer != 0 && (b2 >> 4) != 15 && ((b2 >> 2) & 3) != 3;
}

// True when `start` begins with an MP4 box that a file may begin with: the
// usual `ftyp`, or, in files written without one (older QuickTime and
// iTunes files, some encoders), the movie, media data or padding, with a
// size that can be a box's: 0 (up to the end), 1 (a 64-bit size follows)
// or at least its own 8 bytes.
bool mp4BoxFirst(std::string_view start) {
  if (start.size() < 8) return false;
  const std::string_view type = start.substr(4, 4);
  if (type != "ftyp" && type != "moov" && type != "mdat" && type != "free" && type != "wide" &&
      type != "skip") {
    return false;
  }
  const std::uint64_t size = readNumber(start, 0, 4, true);
  return size == 0 || size == 1 || size >= 8;
}

}  // namespace

bool looksLikeAudio(std::string_view start) {
  const auto at = [&](std::size_t offset, std::string_view magic) {
    return start.size() >= offset + magic.size() && start.substr(offset, magic.size()) == magic;
  };
  if (at(0, "ID3") || at(0, "fLaC") || at(0, "OggS") || (at(0, "RIFF") && at(8, "WAVE")) ||
      (at(0, "RF64") && at(8, "WAVE")) || (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) ||
      at(0, asfHeaderGUID) || at(0, "ADIF") || mp4BoxFirst(start)) {
    return true;
  }
  // MP3 and AAC without a tag begin with a frame, at most after some junk.
  for (std::size_t offset = start.find('\xFF'); offset != std::string_view::npos;
       offset = start.find('\xFF', offset + 1)) {
    if (frameHeaderAt(start, offset)) return true;
  }
  return false;
}

bool artistLooksLikeTitle(std::string_view title, std::string_view nameArtist, std::string_view artist) {
  const std::string lowered = lower(trim(title));
  for (const std::string_view candidate : {nameArtist, artist}) {
    const std::string other = lower(trim(candidate));
    if (!other.empty() && other == lowered) return true;
  }
  return false;
}

std::string cleanTitle(std::string_view text) {
  std::string cleaned = replaceUnderscores(text);
  cleaned = reBrackets().removeAll(cleaned);
  cleaned = reFeat().removeAll(cleaned);
  cleaned = reVersion().removeAll(cleaned);
  return collapseWhiteSpace(cleaned);
}

std::string cleanArtist(std::string_view text) {
  const std::string artist = cleanTitle(text);
  const std::string lowered = lower(artist);
  for (const std::string_view article : {"the ", "a ", "an "}) {
    if (lowered.starts_with(article)) {
      // Articles are ASCII, so their characters are their bytes in both forms.
      return trim(std::string_view(artist).substr(article.size()));
    }
  }
  return artist;
}

}  // namespace vg
