// Test audio files made with ffmpeg.
#include "audio_support.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <sstream>
#include <stdexcept>

#include "support.h"

namespace vg::test {

// The command is built from left to right, and the order counts: ffmpeg applies options to the
// file named after them, so inputs come first, then the output options, then the output path.
void makeAudio(const std::filesystem::path& path, const AudioTags& tags) {
  std::filesystem::create_directories(path.parent_path());
  std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1 ";
  if (!tags.coverFile.empty()) {
    // Both inputs have to be mapped, or ffmpeg would pick the streams itself. The picture is
    // copied without encoding it again and marked as attached, which makes it a cover and not a
    // video.
    command += "-i " + shellQuoted(hostPath(tags.coverFile)) +
               " -map 0 -map 1 -c:v copy -disposition:v attached_pic ";
  }
  // Drops whatever metadata the inputs carry, so that the file has only the tags asked for below.
  command += "-map_metadata -1 ";
  const std::string extension = path.extension().string();
  if (extension == ".wma") command += "-c:a wmav2 ";
  if (extension == ".m4a" || extension == ".mp4" || extension == ".aac") command += "-c:a aac ";
  if (extension == ".opus") command += "-c:a libopus ";
  if (extension == ".aac") command += "-f adts ";
  for (const auto& [key, value] :
       {std::pair{"title", tags.title}, std::pair{"artist", tags.artist}, std::pair{"album", tags.album}}) {
    // Key and value are quoted as one word, so a title with spaces or quotes reaches ffmpeg whole.
    if (!value.empty()) command += "-metadata " + shellQuoted(std::string(key) + "=" + value) + " ";
  }
  // The extra arguments are not quoted, since they may hold several options. They come last before
  // the path and can therefore override what was set above.
  command += tags.extraArguments + " " + shellQuoted(hostPath(path)) + " 2>&1";
  if (hostShell(command) != 0) throw std::runtime_error("ffmpeg failed: " + command);
}

void addMp3Picture(const std::filesystem::path& path, std::size_t bytes) {
  TagLib::MPEG::File file(path.c_str());
  // The tag takes ownership of the frame when it is added, so it must not be deleted here.
  auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
  frame->setMimeType("image/jpeg");
  frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  frame->setPicture(TagLib::ByteVector(static_cast<unsigned>(bytes), 'p'));
  // `true` makes an ID3v2 tag where the file has none yet.
  file.ID3v2Tag(true)->addFrame(frame);
  if (!file.save()) throw std::runtime_error("cannot add a picture to " + path.string());
}

void setTag(const std::filesystem::path& path, const std::string& key,
            const std::vector<std::string>& values) {
  TagLib::FileRef file(path.c_str());
  TagLib::StringList list;
  // The encoding has to be named, because TagLib reads a plain string as Latin-1 otherwise.
  for (const std::string& value : values) list.append(TagLib::String(value, TagLib::String::UTF8));
  // Starts from the properties the file already has, so that only `key` changes. A file that could
  // not be opened gives an empty map and is refused below.
  TagLib::PropertyMap properties = file.file() ? file.file()->properties() : TagLib::PropertyMap();
  properties.replace(key, list);
  // isNull() is asked first because the next call needs an open file. setProperties returns the
  // properties the format could not hold, so a result that is not empty is a failure too.
  if (file.isNull() || !file.file()->setProperties(properties).isEmpty() || !file.save()) {
    throw std::runtime_error("cannot set " + key + " of " + path.string());
  }
}

namespace {

// The codec ffmpeg is asked for by a song's extension, where its own
// choice is not the usual one.
std::string codecFor(const std::string& extension) {
  // Each text ends with a space because it goes straight into the command. For another extension,
  // such as .flac, it is empty and ffmpeg chooses.
  if (extension == ".wma") return "-c:a wmav2 ";
  if (extension == ".m4a" || extension == ".mp4") return "-c:a aac ";
  if (extension == ".aac") return "-c:a aac -f adts ";
  if (extension == ".opus") return "-c:a libopus ";
  if (extension == ".ogg" || extension == ".oga") return "-c:a libvorbis ";
  if (extension == ".mp3") return "-c:a libmp3lame ";
  return {};
}

// The number after `label` on the last line of `text` that has it.
double numberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) throw std::runtime_error("no " + label + " in: " + text);
  // stod skips spaces before the number and stops at what follows it: "I:   -14.2 LUFS" gives
  // -14.2.
  return std::stod(text.substr(at + label.size()));
}

}  // namespace

void makeSong(const std::filesystem::path& path, const SongShape& shape) {
  std::filesystem::create_directories(path.parent_path());
  // The fixed seed gives the same noise every time. eval=frame works out the volume again for each
  // frame, without which an expression in t would not follow the time. The inner quotes keep the
  // commas of such an expression from ending the filter.
  const std::string command =
      "ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=color=pink:seed=7:amplitude=0.5:sample_rate=" +
      std::to_string(shape.rate) + ":duration=" + std::to_string(shape.seconds) + " -af " +
      shellQuoted("volume='" + shape.volume + "':eval=frame") + " -ac " + std::to_string(shape.channels) +
      " -map_metadata -1 " + codecFor(path.extension().string()) + shellQuoted(hostPath(path)) + " 2>&1";
  if (hostShell(command) != 0) throw std::runtime_error("ffmpeg failed: " + command);
}

AudioMeasure measureAudio(const std::filesystem::path& path) {
  const std::filesystem::path report = path.parent_path() / (path.filename().string() + ".measure");
  const std::string file = shellQuoted(hostPath(path));
  // Three outputs go into one report: the plain numbers, the tags in lower case with "tag " before
  // each line, and the end of the loudness filter's log. That filter also logs running values, so
  // only the part from "Summary" on is kept.
  const std::string command =
      "{ ffprobe -v error -show_entries format=duration:stream=sample_rate,channels -of default=nw=1 " +
      file + " && ffprobe -v error -show_entries format_tags:stream_tags -of default=nw=1 " + file +
      " | tr A-Z a-z | sed 's/^/tag /' && ffmpeg -nostdin -nostats -hide_banner -i " + file +
      " -af ebur128=peak=true -f null - 2>&1 | sed -n '/Summary/,$p'; } > " + shellQuoted(hostPath(report));
  if (hostShell(command) != 0) throw std::runtime_error("ffprobe failed: " + command);
  const std::string text = readFile(report);
  std::filesystem::remove(report);
  AudioMeasure measure;
  measure.seconds = numberAfter(text, "duration=");
  measure.rate = static_cast<int>(numberAfter(text, "sample_rate="));
  measure.channels = static_cast<int>(numberAfter(text, "channels="));
  measure.loudness = numberAfter(text, "I:");
  measure.truePeak = numberAfter(text, "Peak:");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("tag ")) measure.tags += line.substr(4) + "\n";
  }
  return measure;
}

}  // namespace vg::test
