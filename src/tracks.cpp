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
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "pattern.h"
#include "platform.h"
#include "scan.h"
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

std::string utf8(const TagLib::String& text) { return trim(text.to8Bit(true)); }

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
  bool found = false;
  std::string title, artist, album;
  std::size_t pictureBytes = 0;
};

// The file's tags, read through a read-only stream; nothing found when the
// file does not open or TagLib does not know it.
Tags readTags(const std::string& path) {
  Tags tags;
  try {
    silenceTagLib();
    // Only a regular file is opened: opening a named pipe would wait for a
    // writer that never comes.
    std::error_code error;
    if (!std::filesystem::is_regular_file(toPath(path), error)) return tags;
    TagLib::FileStream stream(toPath(path).c_str(), true);
    if (!stream.isOpen()) return tags;
    TagLib::FileRef file(&stream, false);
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
  static const Pattern pattern(
      "(?i)" VG_SPACE "*[-\u2013\u2014]" VG_SPACE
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

bool isAudioFileName(std::string_view name) {
  if (name.starts_with('.')) return false;
  const std::string extension = lower(extensionOf(name));
  return std::find(audioExts.begin(), audioExts.end(), extension) != audioExts.end();
}

std::vector<Track> collectTracks(const std::string& folder) {
  std::vector<Track> tracks;
  walkFolder(folder, [&tracks](const std::string& path, const std::string& name) {
    if (isAudioFileName(name)) tracks.push_back(readTrack(path, name));
  });
  return tracks;
}

std::size_t countTracks(const std::string& folder) {
  std::size_t count = 0;
  walkFolder(folder, [&count](const std::string&, const std::string& name) {
    if (isAudioFileName(name)) ++count;
  });
  return count;
}

Track readTrack(const std::string& path) { return readTrack(path, std::string(lastElement(path))); }

Track readTrack(const std::string& path, const std::string& name) {
  const std::string_view stem = std::string_view(name).substr(0, name.size() - extensionOf(name).size());
  const NameParts fromName = parseFilename(stem);

  Track track;
  track.Path = path;
  track.Name = name;
  const Tags tags = readTags(path);
  std::string title = tags.title;
  std::string artist = tags.artist;
  track.Album = tags.album;
  track.HasCover = tags.pictureBytes > smallestCoverBytes;

  if (looksLikeTrackNo(artist)) artist.clear();
  if (looksLikeTrackNo(title)) title.clear();
  if (!fromName.Artist.empty() && artist.empty()) artist = fromName.Artist;
  if (!fromName.Title.empty() &&
      (title.empty() || artistLooksLikeTitle(title, fromName.Artist, artist))) {
    title = fromName.Title;
  }
  if (title.empty()) title = cleanTitle(reTrackPrefix().removeAll(stem));
  track.Title = cleanTitle(title);
  track.Artist = cleanArtist(artist);
  return track;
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

bool artistLooksLikeTitle(std::string_view title, std::string_view nameArtist,
                          std::string_view artist) {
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
