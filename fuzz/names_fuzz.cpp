// Arbitrary bytes as file names, answers, titles and artists, as the answer
// on a label card, and as a photo's credit in markup or XMP.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "card.h"
#include "credit.h"
#include "markup.h"
#include "music.h"
#include "qqw.h"
#include "text.h"
#include "topic.h"
#include "tracks.h"
#include "url.h"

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
  vg::looksLikeNoName(text);
  vg::looksLikeAudio(text);
  if (!vg::isValidUTF8(vg::readableStem(text))) __builtin_trap();
  vg::namesNothing(text);
  if (vg::isValidUTF8(text) != vg::isValidUTF8(vg::nfc(text))) __builtin_trap();

  // A credit's text from outside comes out valid, short and without
  // control characters, whatever markup it was.
  for (const std::string& credit : {vg::htmlText(text, 40), vg::safeText(text, 40)}) {
    if (!vg::isValidUTF8(credit) || vg::countCharacters(credit) > 40) __builtin_trap();
    for (const char c : credit) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    }
  }
  if (const auto credit = vg::creditFromXMP(text)) vg::creditsLine(text, *credit);
  vg::webAddress(text);

  // Every glyph box of a card lies inside the band and the card. (Drawing
  // a whole card for every input would take most of the fuzzing time.)
  const vg::CardLayout layout = vg::cardLayout(vg::cardText(text));
  for (const vg::CardLine& line : layout.Lines) {
    int width = 0;
    for (const char32_t c : line.Text) {
      width += vg::glyphAdvance(c) * layout.Scale;
      vg::glyphPicture(c, layout.LineHeight);
    }
    if (line.X < 5 || line.X + width > 1275 || line.Y < 275 ||
        line.Y + layout.LineHeight * layout.Scale > 445) {
      __builtin_trap();
    }
  }
  return 0;
}
