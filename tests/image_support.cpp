// Test helpers that write JPEG and PNG images.
#include "image_support.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <spng.h>

#include "support.h"

namespace vg::test {

std::string encodeJPEG(int width, int height, const std::vector<std::uint8_t>& pixels,
                       const JpegOptions& options) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  switch (options.colours) {
    case JpegColours::YCbCr:
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
      break;
    case JpegColours::Grey:
      info.input_components = 1;
      info.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegColours::AdobeCMYK:
    case JpegColours::AdobeYCCK:
      info.input_components = 4;
      info.in_color_space = JCS_CMYK;
      break;
  }
  jpeg_set_defaults(&info);
  if (options.colours == JpegColours::AdobeYCCK) jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (!options.app1.empty()) {
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(options.app1.data()),
                      static_cast<unsigned>(options.app1.size()));
  }
  const std::size_t stride = static_cast<std::size_t>(width) * info.input_components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(pixels.data() + info.next_scanline * stride)};
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string data(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return data;
}

std::string solidJPEG(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      const JpegOptions& options) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {red, green, blue});
  return encodeJPEG(width, height, pixels, options);
}

std::string noiseJPEG(int width, int height, const JpegOptions& options) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7919 % 251);
  return encodeJPEG(width, height, pixels, options);
}

std::string encodePNG(const PngImage& image) {
  spng_ctx* png = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(image.width);
  header.height = static_cast<std::uint32_t>(image.height);
  header.color_type = static_cast<std::uint8_t>(image.colourType);
  header.bit_depth = static_cast<std::uint8_t>(image.bitDepth);
  header.interlace_method = image.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
  spng_set_ihdr(png, &header);
  if (!image.palette.empty()) {
    spng_plte palette{};
    palette.n_entries = static_cast<std::uint32_t>(image.palette.size() / 3);
    for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
      palette.entries[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2], 255};
    }
    spng_set_plte(png, &palette);
  }
  if (!image.paletteAlpha.empty()) {
    spng_trns transparency{};
    transparency.n_type3_entries = static_cast<std::uint32_t>(image.paletteAlpha.size());
    for (std::size_t i = 0; i < image.paletteAlpha.size(); ++i) {
      transparency.type3_alpha[i] = image.paletteAlpha[i];
    }
    spng_set_trns(png, &transparency);
  }
  const int status =
      spng_encode_image(png, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (status != 0) {
    spng_ctx_free(png);
    throw std::runtime_error(std::string("PNG encoding failed: ") + spng_strerror(status));
  }
  std::size_t size = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(png, &size, &error);
  std::string data(static_cast<char*>(buffer), size);
  std::free(buffer);
  spng_ctx_free(png);
  return data;
}

void fixChunkChecksum(std::string& png, std::size_t offset) {
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(png[i]); };
  const std::uint32_t length = std::uint32_t{byteAt(offset)} << 24 | byteAt(offset + 1) << 16 |
                               byteAt(offset + 2) << 8 | byteAt(offset + 3);
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = offset + 4; i < offset + 8 + length; ++i) {
    crc ^= byteAt(i);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) png[offset + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
}

std::string segment(const std::string& jpeg, unsigned char marker) {
  std::string payloads;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto type = static_cast<unsigned char>(jpeg[at + 1]);
    const std::size_t length =
        static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
    if (type == 0xDA) break;
    if (type == marker) payloads += jpeg.substr(at + 4, length - 2);
    at += 2 + length;
  }
  return payloads;
}

std::string exifWithOrientation(int orientation, bool bigEndian, int type) {
  std::string exif("Exif\0\0", 6);
  const auto put16 = [&](int value) {
    const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    exif += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  const auto put32 = [&](int value) {
    if (bigEndian) {
      put16(value >> 16);
      put16(value & 0xFFFF);
    } else {
      put16(value & 0xFFFF);
      put16(value >> 16);
    }
  };
  exif += bigEndian ? "MM" : "II";
  put16(42);
  put32(8);       // the first directory follows the header
  put16(2);       // two entries: an unrelated tag, then the orientation
  put16(0x010F);  // Make, ASCII, 4 bytes in place
  put16(2);
  put32(4);
  exif += std::string("Cam\0", 4);
  put16(0x0112);  // Orientation, one value of the given type
  put16(type);
  put32(1);
  if (type == 3) {
    put16(orientation);
    put16(0);
  } else {
    put32(orientation);
  }
  put32(0);  // no next directory
  return exif;
}

std::vector<int> pixelAt(const Picture& picture, int x, int y) {
  const std::uint8_t* pixel = picture.row(y) + static_cast<std::size_t>(x) * 4;
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

nlohmann::json exiftoolTags(const std::filesystem::path& path) {
  const TempFolder folder;
  const std::string output = hostPath(folder / "tags.json");
  if (hostShell("exiftool -json -G1 " + shellQuoted(hostPath(path)) + " > " + shellQuoted(output)) != 0) {
    return nlohmann::json::object();
  }
  const auto tags = nlohmann::json::parse(readFile(folder / "tags.json"), nullptr, false);
  return tags.is_array() && !tags.empty() ? tags[0] : nlohmann::json::object();
}

}  // namespace vg::test
