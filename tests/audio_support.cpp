// Test audio files made with ffmpeg.
#include "audio_support.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <stdexcept>

#include "support.h"

namespace vg::test {

void makeAudio(const std::filesystem::path& path, const AudioTags& tags) {
  std::filesystem::create_directories(path.parent_path());
  std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1 ";
  if (!tags.coverFile.empty()) {
    command += "-i " + shellQuoted(hostPath(tags.coverFile)) +
               " -map 0 -map 1 -c:v copy -disposition:v attached_pic ";
  }
  command += "-map_metadata -1 ";
  const std::string extension = path.extension().string();
  if (extension == ".wma") command += "-c:a wmav2 ";
  if (extension == ".m4a" || extension == ".mp4" || extension == ".aac") command += "-c:a aac ";
  if (extension == ".opus") command += "-c:a libopus ";
  if (extension == ".aac") command += "-f adts ";
  for (const auto& [key, value] :
       {std::pair{"title", tags.title}, std::pair{"artist", tags.artist}, std::pair{"album", tags.album}}) {
    if (!value.empty()) command += "-metadata " + shellQuoted(std::string(key) + "=" + value) + " ";
  }
  command += tags.extraArguments + " " + shellQuoted(hostPath(path)) + " 2>&1";
  if (hostShell(command) != 0) throw std::runtime_error("ffmpeg failed: " + command);
}

void addMp3Picture(const std::filesystem::path& path, std::size_t bytes) {
  TagLib::MPEG::File file(path.c_str());
  auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
  frame->setMimeType("image/jpeg");
  frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  frame->setPicture(TagLib::ByteVector(static_cast<unsigned>(bytes), 'p'));
  file.ID3v2Tag(true)->addFrame(frame);
  if (!file.save()) throw std::runtime_error("cannot add a picture to " + path.string());
}

void setTag(const std::filesystem::path& path, const std::string& key,
            const std::vector<std::string>& values) {
  TagLib::FileRef file(path.c_str());
  TagLib::StringList list;
  for (const std::string& value : values) list.append(TagLib::String(value, TagLib::String::UTF8));
  TagLib::PropertyMap properties = file.file() ? file.file()->properties() : TagLib::PropertyMap();
  properties.replace(key, list);
  if (file.isNull() || !file.file()->setProperties(properties).isEmpty() || !file.save()) {
    throw std::runtime_error("cannot set " + key + " of " + path.string());
  }
}

}  // namespace vg::test
