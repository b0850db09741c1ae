// Command-line words.
#include "options.h"

#include "text.h"

namespace vg {

RunOptions parseArgs(const std::vector<std::string>& arguments) {
  RunOptions options;
  for (const std::string& argument : arguments) {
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
    } else {
      options.Folders.push_back(argument);
    }
  }
  return options;
}

}  // namespace vg
