// Decoding JPEG and PNG pictures row by row into the shrinker.
#include "decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs: the message codes.
#include <jerror.h>
#include <spng.h>

#include "bytes.h"
#include "jpeg.h"

namespace vg {

namespace {

constexpr std::string_view jpegSignature("\xFF\xD8", 2);
constexpr std::string_view pngSignature("\x89PNG\r\n\x1A\n", 8);

// libjpeg's working memory is capped so that a progressive picture, which
// is held whole as coefficients (about 3 bytes a pixel), cannot take more
// than this: room for some 80 megapixels, where a 12-megapixel photo needs
// under 40 MB.
constexpr long jpegMemoryLimit = 256L * 1024 * 1024;

// What a decode is for: the largest side it shrinks to, its pixel budget,
// and whether the picture must be large enough for a photo.
struct FitRule {
  int LargestSide = largestPhotoSide;
  std::uint64_t Budget = pixelBudget;
  bool Photo = true;
};

bool acceptableSize(std::uint64_t width, std::uint64_t height, const FitRule& rule) {
  if (width == 0 || height == 0 || width * height > rule.Budget) return false;
  if (!rule.Photo) return true;
  const std::uint64_t longer = std::max(width, height), shorter = std::min(width, height);
  if (longer < 280 || shorter < 160) return false;
  // A sliver (160 × 20000) would be fitted to 10 × 1280: no photo either.
  const std::uint64_t fittedShorter =
      longer > largestPhotoSide ? shorter * largestPhotoSide / longer : shorter;
  return fittedShorter >= 160;
}

// ---- JPEG ----------------------------------------------------------------

// The error manager and what the reader notes of libjpeg's warnings.
// `Jpeg` comes first, so that libjpeg's pointer to its manager is one to
// the whole.
struct ReadErrors {
  JpegErrors Jpeg;
  bool fatal = false;      // a warning that the picture is not whole
  bool endOfData = false;  // the data ended before the end marker
};

// libjpeg goes on after a warning; most are harmless, some mean that part
// of the picture is missing or made up. Fatal:
//   JWRN_HIT_MARKER      premature end of data segment: the scan is cut
//   JWRN_HUFF_BAD_CODE   corrupt Huffman data
//   JWRN_ARITH_BAD_CODE  corrupt arithmetic-coded data
//   JWRN_MUST_RESYNC     a restart marker missing: data between them lost
//   JWRN_BOGUS_PROGRESSION  a progressive scan refining what never came
// JWRN_JPEG_EOF (the data ends before the end marker) is fatal only when a
// scan is missing; a picture that lacks nothing but its end marker is
// whole (see decodeJPEG). The rest (extraneous bytes before a marker, an
// unknown JFIF version or Adobe transform, a bad ICC marker, odd scan
// parameters) leave the picture whole. Nothing is printed.
void noteWarning(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<ReadErrors*>(&jpegErrorsOf(info));
  switch (errors->Jpeg.Manager.msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION: errors->fatal = true; break;
    case JWRN_JPEG_EOF: errors->endOfData = true; break;
    default: break;
  }
}

// True when every coefficient of every component of a progressive picture
// arrived in full: no scan of it was left out.
bool progressionComplete(const jpeg_decompress_struct& info) {
  if (info.coef_bits == nullptr) return false;
  for (int component = 0; component < info.num_components; ++component) {
    for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
      if (info.coef_bits[component][coefficient] != 0) return false;
    }
  }
  return true;
}

int orientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const int orientation =
        exifOrientation(std::string_view(reinterpret_cast<const char*>(marker->data), marker->data_length));
    if (orientation != 1) return orientation;
  }
  return 1;
}

std::optional<Picture> decodeJPEG(std::string_view data, const FitRule& rule) {
  JpegDecompressor jpeg;
  ReadErrors errors;
  std::optional<Fitter> fitter;
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> rgba;
  int orientation = 1;

  attachJpegErrors(jpeg.Info, errors.Jpeg, noteWarning);
  // Only libjpeg's own frames lie between here and its error exit.
  if (setjmp(errors.Jpeg.Jump)) return std::nullopt;

  jpeg_create_decompress(&jpeg.Info);
  jpeg.Created = true;
  jpeg.Info.mem->max_memory_to_use = jpegMemoryLimit;
  jpeg_mem_src(&jpeg.Info, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_save_markers(&jpeg.Info, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&jpeg.Info, TRUE) != JPEG_HEADER_OK) return std::nullopt;
  if (!acceptableSize(jpeg.Info.image_width, jpeg.Info.image_height, rule)) {
    return std::nullopt;
  }
  orientation = orientationOf(jpeg.Info);
  if (!rule.Photo) {
    // A preview need not see every pixel: libjpeg scales by 1/2, 1/4 or
    // 1/8 while decoding, as long as the result is not smaller than asked.
    const unsigned longer = std::max(jpeg.Info.image_width, jpeg.Info.image_height);
    while (jpeg.Info.scale_denom < 8 && longer / (jpeg.Info.scale_denom * 2) >= unsigned(rule.LargestSide)) {
      jpeg.Info.scale_denom *= 2;
    }
  }

  PixelLayout layout = PixelLayout::PremultipliedRGBA;
  if (jpeg.Info.jpeg_color_space == JCS_CMYK || jpeg.Info.jpeg_color_space == JCS_YCCK) {
    jpeg.Info.out_color_space = JCS_CMYK;
    // Adobe applications write CMYK with 255 meaning no ink.
    layout = jpeg.Info.saw_Adobe_marker ? PixelLayout::InvertedCMYK : PixelLayout::CMYK;
  } else {
    jpeg.Info.out_color_space = JCS_EXT_RGBA;
  }
  jpeg_start_decompress(&jpeg.Info);
  // A progressive picture is read whole here. Whether data that ended
  // early held every scan shows in how far each coefficient was refined;
  // a sequential picture cut short shows as a premature end of a segment.
  if (jpeg.Info.progressive_mode && errors.endOfData && !progressionComplete(jpeg.Info)) {
    return std::nullopt;
  }
  const int width = static_cast<int>(jpeg.Info.output_width);
  const int height = static_cast<int>(jpeg.Info.output_height);
  fitter.emplace(width, height, rule.LargestSide);
  row.resize(static_cast<std::size_t>(width) * jpeg.Info.output_components);
  if (layout != PixelLayout::PremultipliedRGBA) rgba.resize(static_cast<std::size_t>(width) * 4);

  while (jpeg.Info.output_scanline < jpeg.Info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    // Stop at once on corrupt or missing data rather than decode the rest of
    // a picture that will be refused anyway.
    if (jpeg_read_scanlines(&jpeg.Info, rows, 1) != 1 || errors.fatal) return std::nullopt;
    if (layout == PixelLayout::PremultipliedRGBA) {
      fitter->addRow(row.data());
    } else {
      toPremultipliedRow(layout, row.data(), rgba.data(), width);
      fitter->addRow(rgba.data());
    }
  }
  jpeg_finish_decompress(&jpeg.Info);
  if (errors.fatal || !fitter->complete()) return std::nullopt;
  return orient(fitter->finish(), orientation);
}

// ---- PNG -----------------------------------------------------------------

struct SpngFree {
  void operator()(spng_ctx* context) const noexcept { spng_ctx_free(context); }
};

std::optional<Picture> decodePNG(std::string_view data, const FitRule& rule) {
  std::unique_ptr<spng_ctx, SpngFree> png(spng_ctx_new(0));
  if (!png) return std::nullopt;
  // Ancillary chunks are not used; keep what a hostile file can make the
  // decoder hold small.
  spng_set_chunk_limits(png.get(), 1 << 20, 4 << 20);
  if (spng_set_png_buffer(png.get(), data.data(), data.size()) != 0) return std::nullopt;
  spng_ihdr header{};
  if (spng_get_ihdr(png.get(), &header) != 0) return std::nullopt;
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  FitRule checked = rule;
  if (interlaced) checked.Budget = std::min(rule.Budget, wholePictureBudget);
  if (!acceptableSize(header.width, header.height, checked)) return std::nullopt;
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  Fitter fitter(width, height, rule.LargestSide);
  std::vector<std::uint8_t> premultiplied(stride);

  if (interlaced) {
    std::size_t size = 0;
    if (spng_decoded_image_size(png.get(), SPNG_FMT_RGBA8, &size) != 0) return std::nullopt;
    std::vector<std::uint8_t> image(size);
    if (spng_decode_image(png.get(), image.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
      return std::nullopt;
    }
    for (int y = 0; y < height; ++y) {
      toPremultipliedRow(PixelLayout::RGBA, image.data() + y * stride, premultiplied.data(), width);
      fitter.addRow(premultiplied.data());
    }
  } else {
    if (spng_decode_image(png.get(), nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> row(stride);
    int status = 0;
    do {
      status = spng_decode_row(png.get(), row.data(), row.size());
      if (status != 0 && status != SPNG_EOI) return std::nullopt;
      toPremultipliedRow(PixelLayout::RGBA, row.data(), premultiplied.data(), width);
      fitter.addRow(premultiplied.data());
    } while (status != SPNG_EOI);
  }
  if (!fitter.complete()) return std::nullopt;
  return fitter.finish();
}

// Calls `visit(marker, payload)` for each segment of the JPEG file `data`
// before its first scan, until it gives true; stops where the data is not
// a JPEG file's or ends.
template <class Visit>
void forEachSegment(std::string_view data, Visit visit) {
  if (!data.starts_with(jpegSignature)) return;
  std::size_t at = jpegSignature.size();
  while (at + 1 < data.size()) {
    if (static_cast<unsigned char>(data[at]) != 0xFF) return;
    const auto marker = static_cast<unsigned char>(data[at + 1]);
    if (marker == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;                // the first scan, or the end
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (at + 4 > data.size()) return;
    const std::size_t length = readNumber(data, at + 2, 2, true);
    if (length < 2 || at + 2 + length > data.size()) return;
    if (visit(marker, data.substr(at + 4, length - 2))) return;
    at += 2 + length;
  }
}

}  // namespace

int exifOrientation(std::string_view app1) {
  constexpr std::string_view header("Exif\0\0", 6);
  if (!app1.starts_with(header)) return 1;
  const std::string_view tiff = app1.substr(header.size());
  if (tiff.size() < 8) return 1;
  bool bigEndian = false;
  if (tiff.starts_with("MM")) {
    bigEndian = true;
  } else if (!tiff.starts_with("II")) {
    return 1;
  }
  const std::uint64_t directory = readNumber(tiff, 4, 4, bigEndian);
  if (directory > tiff.size() - 2) return 1;
  const std::uint64_t entries = readNumber(tiff, directory, 2, bigEndian);
  for (std::uint64_t index = 0; index < entries; ++index) {
    const std::size_t entry = directory + 2 + std::size_t{12} * index;
    if (entry + 12 > tiff.size()) return 1;
    if (readNumber(tiff, entry, 2, bigEndian) != 0x0112) continue;
    // One value in the entry's value field: SHORT as the standard says,
    // LONG or SLONG as some cameras and editors write it.
    const std::uint64_t type = readNumber(tiff, entry + 2, 2, bigEndian);
    std::int64_t orientation = 0;
    if (type == 3) {
      orientation = static_cast<std::int64_t>(readNumber(tiff, entry + 8, 2, bigEndian));
    } else if (type == 4) {
      orientation = static_cast<std::int64_t>(readNumber(tiff, entry + 8, 4, bigEndian));
    } else if (type == 9) {
      orientation = static_cast<std::int32_t>(readNumber(tiff, entry + 8, 4, bigEndian));
    }
    return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
  }
  return 1;
}

std::string jpegSegment(std::string_view data, unsigned char wanted, std::string_view prefix) {
  std::string found;
  forEachSegment(data, [&](unsigned char marker, std::string_view payload) {
    if (marker != wanted || !payload.starts_with(prefix)) return false;
    found = payload.substr(prefix.size());
    return true;
  });
  return found;
}

std::string jpegComment(std::string_view data) { return jpegSegment(data, 0xFE); }

std::string jpegXMP(std::string_view data) { return jpegSegment(data, 0xE1, xmpSegmentPrefix); }

std::optional<Picture> decodeAndFit(std::string_view data) { return decodeAndFit(data, pixelBudget); }

namespace {

std::optional<Picture> decodeWith(std::string_view data, const FitRule& rule) {
  try {
    if (data.starts_with(jpegSignature)) return decodeJPEG(data, rule);
    if (data.starts_with(pngSignature)) return decodePNG(data, rule);
  } catch (const std::bad_alloc&) {
    // A picture too large for the memory left is refused like any other.
  }
  return std::nullopt;
}

}  // namespace

std::optional<Picture> decodeAndFit(std::string_view data, std::uint64_t budget) {
  return decodeWith(data, {largestPhotoSide, budget, true});
}

std::optional<Picture> decodePreview(std::string_view data, int largestSide) {
  return decodeWith(data, {largestSide, previewPixelBudget, false});
}

std::string_view pictureExtension(std::string_view data) {
  if (data.starts_with(jpegSignature)) return ".jpg";
  if (data.starts_with(pngSignature)) return ".png";
  return {};
}

std::optional<Size> jpegSize(std::string_view data) {
  std::optional<Size> size;
  forEachSegment(data, [&size](unsigned char marker, std::string_view payload) {
    // The frame headers: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC);
    // the sample precision, then the height and the width.
    if (marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC) return false;
    if (payload.size() < 5) return true;
    const auto height = static_cast<int>(readNumber(payload, 1, 2, true));
    const auto width = static_cast<int>(readNumber(payload, 3, 2, true));
    if (width > 0 && height > 0) size = Size{width, height};
    return true;
  });
  return size;
}

}  // namespace vg
