#include "shaping.h"

#include <gtest/gtest.h>

#include <hb.h>

#include <string>
#include <vector>

#include "card.h"
#include "text.h"

namespace vg {
namespace {

std::u32string utf32(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) characters += decodeNext(text, at);
  return characters;
}

// The glyphs HarfBuzz itself gives for `word` shaped with the font of
// `script`, set up as any program would: the font's bytes, the script,
// its language, left to right.
std::vector<std::uint32_t> harfBuzzGlyphs(std::string_view word, std::string_view script) {
  for (std::size_t index = 0; index < scriptFontCount(); ++index) {
    const ScriptFontFile file = scriptFontFile(index);
    if (file.Script != script) continue;
    hb_blob_t* blob = hb_blob_create(file.Bytes.data(), static_cast<unsigned>(file.Bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, word.data(), static_cast<int>(word.size()), 0, -1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_from_string(file.Script.data(), 4));
    hb_buffer_set_language(buffer, hb_language_from_string(file.Language.data(), 2));
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<std::uint32_t> glyphs;
    for (unsigned i = 0; i < count; ++i) glyphs.push_back(infos[i].codepoint);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return glyphs;
  }
  ADD_FAILURE() << "no font for " << script;
  return {};
}

std::vector<std::uint32_t> glyphsOf(const ShapedText& shaped) {
  std::vector<std::uint32_t> glyphs;
  for (const ShapedGlyph& glyph : shaped.Glyphs) glyphs.push_back(glyph.Glyph);
  return glyphs;
}

TEST(Shaping, TheCardDrawsWhatHarfBuzzShapes) {
  // Each word is one stretch of its script: what the card lays out to draw
  // is HarfBuzz's own shaping of it, no glyph missing, and the glyphs are
  // not the characters one by one (they join, reorder or stack).
  const struct {
    std::string word;
    std::string script;
  } cases[] = {
      {"क्षत्रिय", "Deva"},           // the conjunct क्ष, and ि written before त्र
      {"दिल्ली", "Deva"},            // ि before द, the ल्ल conjunct
      {"বাংলা", "Beng"},            // ā and the anusvara
      {"ਪੰਜਾਬ", "Guru"},             // tippi over pa
      {"ગુજરાત", "Gujr"},            // u under ga
      {"ଓଡ଼ିଆ", "Orya"},              // nukta, i over its letter
      {"தமிழ்நாடு", "Taml"},         // virama, the ḍu ligature
      {"తెలుగు", "Telu"},            // vowel signs over and beside their letters
      {"ಕನ್ನಡ", "Knda"},             // the nna subjoined
      {"മലയാളം", "Mlym"},           //
      {"ශ්‍රී", "Sinh"},  // virama, zero-width joiner, ra: the repaya
      {"ນ້ຳ", "Laoo"},               // sara am parted, the tone mark over its niggahita
      {"བོད་སྐད", "Tibt"},            // ska stacked
      {"မြန်မာ", "Mymr"},            // medial ra written before ma, around it
      {"អង្គរវត្ត", "Khmr"},          // coeng: ka and ta stacked under their letters
  };
  for (const auto& c : cases) {
    const CardLayout layout = cardLayout(cardText(c.word));
    ASSERT_EQ(layout.Lines.size(), 1u) << c.word;
    ASSERT_EQ(layout.Lines[0].Shaped.size(), 1u) << c.word;
    const ShapedText& drawn = layout.Lines[0].Shaped[0];
    EXPECT_EQ(glyphsOf(drawn), harfBuzzGlyphs(c.word, c.script)) << c.word;
    EXPECT_FALSE(drawn.Missing) << c.word;
    EXPECT_FALSE(cardShowsBoxes(layout)) << c.word;
    // The characters mapped one by one, as a renderer without shaping
    // would draw them, are not what is drawn.
    std::vector<std::uint32_t> oneByOne;
    for (const char32_t character : utf32(c.word)) {
      const ShapedText alone = shapeText(std::u32string(1, character));
      if (!alone.Glyphs.empty()) oneByOne.push_back(alone.Glyphs.front().Glyph);
    }
    EXPECT_NE(glyphsOf(drawn), oneByOne) << c.word;
  }
  // Beside Latin, each word of a mixed answer is a stretch of its own,
  // shaped as it would be alone, and the Latin letters are the cards' own.
  const CardLayout mixed = cardLayout(cardText("Taj Mahal ताज महल"));
  ASSERT_EQ(mixed.Lines.size(), 1u);
  EXPECT_EQ(mixed.Lines[0].Text.substr(0, 10), U"TAJ MAHAL ");
  ASSERT_EQ(mixed.Lines[0].Shaped.size(), 2u);
  EXPECT_EQ(glyphsOf(mixed.Lines[0].Shaped[0]), harfBuzzGlyphs("ताज", "Deva"));
  EXPECT_EQ(glyphsOf(mixed.Lines[0].Shaped[1]), harfBuzzGlyphs("महल", "Deva"));
}

TEST(Shaping, ScriptsAndWhatContinuesThem) {
  // A stretch: a shaped letter and its marks, joiners and dandas; not the
  // Latin, space or digit beside it.
  const std::u32string text = U"A \u0915\u094D\u200D\u0937\u0964 \u0B95 1";
  EXPECT_EQ(shapedStretch(text, 0), 0u);
  EXPECT_EQ(shapedStretch(text, 2), 5u);
  EXPECT_EQ(shapedStretch(text, 8), 1u);
  EXPECT_EQ(shapedStretch(text, 10), 0u);
  // A joiner begins one only before a shaped letter.
  EXPECT_EQ(shapedStretch(U"\u200D\u0915", 0), 2u);
  EXPECT_EQ(shapedStretch(U"\u200DA", 0), 0u);
  // Two scripts side by side are shaped each with its own font, in one
  // stretch; a danda goes with the Bengali before it.
  const ShapedText mixed = shapeText(U"\u0915\u0B95\u0995\u0964");
  ASSERT_EQ(mixed.Glyphs.size(), 4u);
  EXPECT_NE(mixed.Glyphs[0].Font, mixed.Glyphs[1].Font);
  EXPECT_EQ(mixed.Glyphs[2].Font, mixed.Glyphs[3].Font);
  EXPECT_FALSE(mixed.Missing);
}

TEST(Shaping, AJoinerChangesTheWord) {
  // क्‌ष with a zero-width non-joiner keeps the virama visible instead of
  // forming क्ष; with a joiner, ka takes its half form.
  const Picture conjunct = placeholder("\u0915\u094D\u0937");
  EXPECT_NE(placeholder("\u0915\u094D\u200C\u0937").Pixels, conjunct.Pixels);
  EXPECT_NE(placeholder("\u0915\u094D\u200D\u0937").Pixels, conjunct.Pixels);
  EXPECT_NE(glyphsOf(shapeText(U"\u0915\u094D\u200C\u0937")), glyphsOf(shapeText(U"\u0915\u094D\u0937")));
  // Between letters that are not shaped a joiner still draws nothing.
  EXPECT_EQ(placeholder("A\u200CB").Pixels, placeholder("AB").Pixels);
}

}  // namespace
}  // namespace vg
