// Command-line words.
#include "options.h"

#include "clip.h"
#include "language.h"
#include "text.h"

namespace vg {

namespace {

// The seconds of a clip word's value; nothing when it is not a whole
// number in the clip's range.
std::optional<int> clipSeconds(std::string_view value) {
  // The length limit comes before std::stoi, so a long run of digits such as 99999999999 gives
  // nothing instead of an out-of-range exception. It also turns down padded values such as 0030.
  if (value.size() > 3 || !isDigits(value)) return std::nullopt;
  const int seconds = std::stoi(std::string(value));
  if (seconds < shortestClipSeconds || seconds > longestClipSeconds) return std::nullopt;
  return seconds;
}

}  // namespace

Result<RunOptions> parseArgs(const std::vector<std::string>& arguments) {
  RunOptions options;
  for (const std::string& argument : arguments) {
    // "--Clip=30" becomes the key "clip=30". An argument made only of "-" and "/" has no start,
    // and substr would throw on npos, so its key is empty, matches no word and the argument ends
    // up among the folders. "/songs" reads as the mode word, while "./songs" keeps its dot and
    // stays a folder.
    const auto start = argument.find_first_not_of("-/");
    const std::string key =
        start == std::string::npos ? std::string() : lower(std::string_view(argument).substr(start));
    if (key == "song" || key == "songs" || key == "title" || key == "titles") {
      options.Mode = MusicMode::Song;
    } else if (key == "artist" || key == "artists") {
      options.Mode = MusicMode::Artist;
    } else if (key == "refresh") {
      options.Refresh = true;
    } else if (key == "replace" || key == "replacetxt" || key == "replace-txt") {
      options.Replace = true;
    } else if (key == "review") {
      options.Review = true;
    } else if (key == "clip" || key == "clips") {
      // Later clip words overwrite earlier ones: "clip=30 clip" ends with the default length.
      options.ClipSeconds = defaultClipSeconds;
    } else if (key.starts_with("clip=") || key.starts_with("clips=")) {
      // Cutting at the first "=" serves both spellings: in "clips=30" it stands at index 5, so the
      // value starts at 6.
      const std::optional<int> seconds = clipSeconds(std::string_view(key).substr(key.find('=') + 1));
      if (!seconds) {
        return std::unexpected(Error::failed({}, argument,
                                             "a clip is a whole number of seconds from " +
                                                 std::to_string(shortestClipSeconds) + " to " +
                                                 std::to_string(longestClipSeconds) + ", as in clip=30"));
      }
      options.ClipSeconds = *seconds;
    } else if (key.starts_with("lang=")) {
      // The key is already in lower case, so "lang=NL" hands "nl" to languageCode.
      std::optional<std::string> code = languageCode(std::string_view(key).substr(5));
      if (!code) {
        return std::unexpected(Error::failed({}, argument,
                                             "a language is a Wikipedia language code of two or three "
                                             "letters, as in lang=nl, lang=de or lang=zh-yue"));
      }
      options.Language = std::move(*code);
    } else {
      // The argument itself is kept, not the key, which has lost its leading "/" and its capitals.
      options.Folders.push_back(argument);
    }
  }
  return options;
}

}  // namespace vg
