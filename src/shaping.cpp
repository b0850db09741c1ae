// Shaping and drawing the words of the scripts that join and reorder
// their letters. The fonts are carried compressed and unpacked on first
// use, each once for the whole process; HarfBuzz's fonts over them are
// made then too and never change, so that any thread may shape with them.
// FreeType, whose faces are not to be shared between threads, gets a
// library and faces of its own for every drawing.
#include "shaping.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>
#include <utf8proc.h>
#include <zlib.h>

namespace vg {

namespace {

struct ShapedBlock {
  char32_t First;
  char32_t Last;
  std::size_t Font;
};

struct ScriptFont {
  const char* Script;
  const char* Language;
  const char* File;
  std::size_t Offset;  // in scriptFontBytes
  std::size_t Packed;
  std::size_t Size;
};

#include "script_fonts.inc"
static_assert(sizeof scriptFontBytes == scriptFontByteCount + 1);
static_assert(std::is_sorted(std::begin(shapedBlocks), std::end(shapedBlocks),
                             [](const ShapedBlock& a, const ShapedBlock& b) { return a.Last < b.First; }));
static_assert(std::is_sorted(std::begin(shapedShared), std::end(shapedShared)));

constexpr std::size_t fontCount = std::size(scriptFonts);
// A character of no script of its own takes the font of its neighbours.
constexpr std::size_t anyFont = fontCount;

// The font whose block holds `c`, or anyFont.
std::size_t blockFont(char32_t c) {
  const ShapedBlock* block =
      std::lower_bound(std::begin(shapedBlocks), std::end(shapedBlocks), c,
                       [](const ShapedBlock& b, char32_t code) { return b.Last < code; });
  return block != std::end(shapedBlocks) && c >= block->First ? block->Font : anyFont;
}

bool isShared(char32_t c) { return std::binary_search(std::begin(shapedShared), std::end(shapedShared), c); }

// One font unpacked, and HarfBuzz's font over its bytes.
struct LoadedFont {
  std::string Bytes;
  hb_font_t* Font = nullptr;
  double UnitsPerEm = 1000;
};

const LoadedFont& loadedFont(std::size_t index) {
  static std::once_flag once[fontCount];
  static LoadedFont fonts[fontCount];
  std::call_once(once[index], [index] {
    const ScriptFont& source = scriptFonts[index];
    LoadedFont& font = fonts[index];
    font.Bytes.resize(source.Size);
    uLongf size = static_cast<uLongf>(source.Size);
    // The bytes were packed by the build itself; should they not unpack,
    // the font is empty and every glyph its missing box.
    if (uncompress(reinterpret_cast<Bytef*>(font.Bytes.data()), &size,
                   reinterpret_cast<const Bytef*>(scriptFontBytes + source.Offset),
                   static_cast<uLong>(source.Packed)) != Z_OK ||
        size != source.Size) {
      font.Bytes.clear();
    }
    hb_blob_t* blob = hb_blob_create(font.Bytes.data(), static_cast<unsigned>(font.Bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    font.UnitsPerEm = std::max(1u, hb_face_get_upem(face));
    font.Font = hb_font_create(face);
    hb_face_destroy(face);
    hb_font_make_immutable(font.Font);
  });
  return fonts[index];
}

// Adds the run text[start, end) shaped with `fontIndex` to `shaped`, its
// pen starting at shaped.Advance; the whole text is its context.
void shapeRun(std::u32string_view text, std::size_t start, std::size_t end, std::size_t fontIndex,
              ShapedText& shaped) {
  const LoadedFont& font = loadedFont(fontIndex);
  const ScriptFont& source = scriptFonts[fontIndex];
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
  static_assert(sizeof(char32_t) == sizeof(std::uint32_t));
  hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()),
                      static_cast<int>(text.size()), static_cast<unsigned>(start),
                      static_cast<int>(end - start));
  hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer.get(), hb_script_from_string(source.Script, -1));
  hb_buffer_set_language(buffer.get(), hb_language_from_string(source.Language, -1));
  hb_shape(font.Font, buffer.get(), nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  const double em = font.UnitsPerEm;
  for (unsigned index = 0; index < count; ++index) {
    const hb_glyph_info_t& info = infos[index];
    const hb_glyph_position_t& position = positions[index];
    ShapedGlyph glyph{fontIndex,
                      info.codepoint,
                      info.cluster,
                      shaped.Advance + position.x_offset / em,
                      position.y_offset / em,
                      position.x_advance / em};
    shaped.Advance += position.x_advance / em;
    shaped.Missing = shaped.Missing || info.codepoint == 0;
    if (hb_glyph_extents_t ink;
        hb_font_get_glyph_extents(font.Font, info.codepoint, &ink) && ink.width != 0) {
      shaped.Left = std::min(shaped.Left, glyph.X + ink.x_bearing / em);
      shaped.Right = std::max(shaped.Right, glyph.X + (ink.x_bearing + ink.width) / em);
      shaped.Top = std::max(shaped.Top, glyph.Y + ink.y_bearing / em);
      shaped.Bottom = std::max(shaped.Bottom, -(glyph.Y + (ink.y_bearing + ink.height) / em));
    }
    shaped.Glyphs.push_back(glyph);
  }
  shaped.Right = std::max(shaped.Right, shaped.Advance);
}

void blend(std::uint8_t* pixel, const std::array<std::uint8_t, 4>& colour, unsigned coverage) {
  for (std::size_t channel = 0; channel < 4; ++channel) {
    pixel[channel] = static_cast<std::uint8_t>(
        (pixel[channel] * (255 - coverage) + colour[channel] * coverage + 127) / 255);
  }
}

}  // namespace

bool isShapedLetter(char32_t c) { return blockFont(c) != anyFont; }

bool continuesShapedWord(char32_t c) {
  if (isJoiner(c) || isShared(c)) return true;
  if (c > 0x10FFFF) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

std::size_t shapedStretch(std::u32string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const bool starts = isShapedLetter(text[at]) ||
                      (isJoiner(text[at]) && at + 1 < text.size() && isShapedLetter(text[at + 1]));
  if (!starts) return 0;
  std::size_t end = at + 1;
  while (end < text.size() && (isShapedLetter(text[end]) || continuesShapedWord(text[end]))) ++end;
  return end - at;
}

ShapedText shapeText(std::u32string_view text) {
  ShapedText shaped;
  std::vector<std::size_t> fonts(text.size());
  for (std::size_t index = 0; index < text.size(); ++index)
    fonts[index] = isShared(text[index]) ? anyFont : blockFont(text[index]);
  // What has no font of its own goes with the run before it, or at the
  // start with the first run that has one.
  const auto first =
      std::find_if(fonts.begin(), fonts.end(), [](std::size_t font) { return font != anyFont; });
  std::size_t current = first == fonts.end() ? 0 : *first;
  for (std::size_t& font : fonts) font = font == anyFont ? current : (current = font);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start + 1;
    while (end < text.size() && fonts[end] == fonts[start]) ++end;
    shapeRun(text, start, end, fonts[start], shaped);
    start = end;
  }
  return shaped;
}

void drawShaped(Picture& picture, const ShapedText& shaped, double x, double baseline, double pixelsPerEm,
                const std::array<std::uint8_t, 4>& colour, const ClipBox& clip) {
  FT_Library library = nullptr;
  if (shaped.Glyphs.empty() || FT_Init_FreeType(&library) != 0) return;
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> ownLibrary(library, FT_Done_FreeType);
  FT_Face faces[fontCount] = {};
  const FT_F26Dot6 size = std::lround(pixelsPerEm * 64);
  const int left = std::max(0, clip.Left), right = std::min(picture.Width, clip.Right);
  const int top = std::max(0, clip.Top), bottom = std::min(picture.Height, clip.Bottom);
  for (const ShapedGlyph& glyph : shaped.Glyphs) {
    FT_Face& face = faces[glyph.Font];
    if (face == nullptr) {
      const std::string& bytes = loadedFont(glyph.Font).Bytes;
      if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                             static_cast<FT_Long>(bytes.size()), 0, &face) != 0 ||
          FT_Set_Char_Size(face, 0, size, 72, 72) != 0) {
        continue;
      }
    }
    // The glyph's origin in whole pixels, and the rest moved into its
    // outline, so that a glyph lands where its shaping put it.
    const double originX = x + glyph.X * pixelsPerEm, originY = baseline - glyph.Y * pixelsPerEm;
    const double wholeX = std::floor(originX), wholeY = std::floor(originY);
    if (FT_Load_Glyph(face, glyph.Glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      continue;
    }
    FT_Outline_Translate(&face->glyph->outline, std::lround((originX - wholeX) * 64),
                         -std::lround((originY - wholeY) * 64));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int bitmapX = static_cast<int>(wholeX) + face->glyph->bitmap_left;
    const int bitmapY = static_cast<int>(wholeY) - face->glyph->bitmap_top;
    for (int row = std::max(0, top - bitmapY); row < static_cast<int>(bitmap.rows) && bitmapY + row < bottom;
         ++row) {
      const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::uint8_t* line = picture.row(bitmapY + row);
      for (int column = std::max(0, left - bitmapX);
           column < static_cast<int>(bitmap.width) && bitmapX + column < right; ++column) {
        if (coverage[column] != 0) {
          blend(line + static_cast<std::size_t>(bitmapX + column) * 4, colour, coverage[column]);
        }
      }
    }
  }
  for (FT_Face face : faces) {
    if (face != nullptr) FT_Done_Face(face);
  }
}

std::size_t scriptFontCount() { return fontCount; }

ScriptFontFile scriptFontFile(std::size_t font) {
  const ScriptFont& source = scriptFonts[font];
  return {source.Script, source.Language, loadedFont(font).Bytes};
}

}  // namespace vg
