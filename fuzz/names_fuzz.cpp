// Arbitrary bytes as file names, answers, titles and artists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "music.h"
#include "qqw.h"
#include "text.h"
#include "tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto name = vg::parseQQW(text); name && name->Answer.empty()) __builtin_trap();
  if (vg::safeName(text).empty()) __builtin_trap();
  vg::questionFileName(text, text, ".jpg", vg::Position{7, 100});
  vg::contextOf(text, text);
  const vg::NameParts parts = vg::parseFilename(text);
  vg::cleanTitle(parts.Title);
  vg::cleanArtist(parts.Artist);
  vg::cleanTitle(text);
  vg::cleanArtist(text);
  vg::looksLikeTrackNo(text);
  if (vg::countCharacters(vg::gridWord(text)) > size) __builtin_trap();
  vg::trim(text);
  vg::upper(vg::lower(text));
  return 0;
}
