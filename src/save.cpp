// JPEG writing with libjpeg.
#include "save.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "jpeg.h"
#include "paths.h"

#include <jerror.h>

namespace vg {

namespace {

constexpr int jpegQuality = 85;

// A libjpeg destination that appends the coded bytes to a text, so that
// the file is written in one piece afterwards, its errors said by the
// platform.
struct TextDestination {
  jpeg_destination_mgr Manager{};  // first: libjpeg hands back a pointer to it
  std::string* Out = nullptr;
  std::array<JOCTET, 1 << 16> Buffer{};

  static TextDestination& of(j_compress_ptr info) { return *reinterpret_cast<TextDestination*>(info->dest); }

  void attach(jpeg_compress_struct& compressor, std::string& out) {
    Out = &out;
    compressor.dest = &Manager;
    Manager.init_destination = [](j_compress_ptr info) {
      TextDestination& self = of(info);
      self.Manager.next_output_byte = self.Buffer.data();
      self.Manager.free_in_buffer = self.Buffer.size();
    };
    Manager.empty_output_buffer = [](j_compress_ptr info) -> boolean {
      TextDestination& self = of(info);
      if (!self.keep(self.Buffer.size())) ERREXIT(info, JERR_OUT_OF_MEMORY);
      self.Manager.init_destination(info);
      return TRUE;
    };
    Manager.term_destination = [](j_compress_ptr info) {
      TextDestination& self = of(info);
      if (!self.keep(self.Buffer.size() - self.Manager.free_in_buffer)) ERREXIT(info, JERR_OUT_OF_MEMORY);
    };
  }

  // Appends the first `count` bytes of the buffer; false when memory ran out.
  bool keep(std::size_t count) noexcept {
    try {
      Out->append(reinterpret_cast<const char*>(Buffer.data()), count);
      return true;
    } catch (...) {
      return false;
    }
  }
};

// A JPEG has no transparency. A row with see-through pixels is shown on
// white, as a web page shows such a picture: each premultiplied channel
// plus white times the missing coverage, into `out`. Returns false, and
// leaves `out` alone, for a row that is opaque throughout, which is then
// coded as it stands.
bool onWhite(const std::uint8_t* row, int width, std::uint8_t* out) {
  const std::uint8_t* const end = row + static_cast<std::size_t>(width) * 4;
  bool opaque = true;
  for (const std::uint8_t* pixel = row + 3; pixel < end && opaque; pixel += 4) opaque = *pixel == 255;
  if (opaque) return false;
  for (const std::uint8_t* pixel = row; pixel < end; pixel += 4, out += 4) {
    const int missing = 255 - pixel[3];
    for (int channel = 0; channel < 3; ++channel) {
      out[channel] = static_cast<std::uint8_t>(std::min(255, pixel[channel] + missing));
    }
    out[3] = 255;
  }
  return true;
}

// `picture` coded as JPEG; the error names `partPath`, the file it was for.
Result<std::string> encode(const Picture& picture, std::string_view comment, std::string_view xmp,
                           const std::string& partPath) {
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 4) {
    return std::unexpected(Error::failed("encode", partPath, "empty picture"));
  }
  std::string out;
  JpegCompressor jpeg;
  JpegErrors errors;
  TextDestination destination;
  // Made before libjpeg can jump back here, so that no jump skips their
  // destructors.
  std::vector<std::uint8_t> flattened(static_cast<std::size_t>(picture.Width) * 4);
  // A segment holds at most 65,533 bytes of data after its length.
  constexpr std::size_t segmentBytes = 65533;
  std::string xmpSegment;  // left out when too large for one segment
  if (!xmp.empty() && xmpSegmentPrefix.size() + xmp.size() <= segmentBytes) {
    xmpSegment.append(xmpSegmentPrefix).append(xmp);
  }
  attachJpegErrors(jpeg.Info, errors);
  if (setjmp(errors.Jump)) {
    char message[JMSG_LENGTH_MAX];
    errors.Manager.format_message(reinterpret_cast<j_common_ptr>(&jpeg.Info), message);
    return std::unexpected(Error::failed("encode", partPath, message));
  }
  jpeg_create_compress(&jpeg.Info);
  jpeg.Created = true;
  destination.attach(jpeg.Info, out);
  jpeg.Info.image_width = static_cast<JDIMENSION>(picture.Width);
  jpeg.Info.image_height = static_cast<JDIMENSION>(picture.Height);
  jpeg.Info.input_components = 4;
  jpeg.Info.in_color_space = JCS_EXT_RGBX;  // the fourth byte, alpha, is skipped
  // The defaults are baseline Huffman coding, Y/Cb/Cr with 2×2 luminance
  // sampling (4:2:0); the quality scales the standard tables by 200 − 2q
  // per cent, kept within 1 to 255.
  jpeg_set_defaults(&jpeg.Info);
  jpeg_set_quality(&jpeg.Info, jpegQuality, TRUE);
  jpeg_start_compress(&jpeg.Info, TRUE);
  if (!xmpSegment.empty()) {
    jpeg_write_marker(&jpeg.Info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(xmpSegment.data()),
                      static_cast<unsigned int>(xmpSegment.size()));
  }
  if (!comment.empty()) {
    const std::string_view kept = comment.substr(0, segmentBytes);
    jpeg_write_marker(&jpeg.Info, JPEG_COM, reinterpret_cast<const JOCTET*>(kept.data()),
                      static_cast<unsigned int>(kept.size()));
  }
  while (jpeg.Info.next_scanline < jpeg.Info.image_height) {
    const std::uint8_t* pixels = picture.row(static_cast<int>(jpeg.Info.next_scanline));
    if (onWhite(pixels, picture.Width, flattened.data())) pixels = flattened.data();
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(pixels)};
    jpeg_write_scanlines(&jpeg.Info, row, 1);
  }
  jpeg_finish_compress(&jpeg.Info);
  return out;
}

}  // namespace

Result<> saveJPEG(const Picture& picture, const std::string& path, std::string_view comment,
                  std::string_view xmp) {
  const auto coded = encode(picture, comment, xmp, partPathOf(path));
  if (!coded) return std::unexpected(coded.error());
  return writeFileThroughPart(path, *coded);
}

}  // namespace vg
