// Test helpers that make real JPEG and PNG files in memory with libjpeg
// and libspng, in the layouts the program must read, and read a written
// file's tags back with exiftool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "picture.h"

namespace vg::test {

enum class JpegColours { YCbCr, Grey, AdobeCMYK, AdobeYCCK };

struct JpegOptions {
  JpegColours colours = JpegColours::YCbCr;
  bool progressive = false;
  int quality = 95;
  std::string app1;  // an APP1 segment's payload, such as EXIF data
};

// `pixels` are RGB for YCbCr, one byte each for Grey, CMYK as Adobe writes
// it (255 = no ink) for the Adobe kinds.
std::string encodeJPEG(int width, int height, const std::vector<std::uint8_t>& pixels,
                       const JpegOptions& options = {});

// A JPEG of one colour.
std::string solidJPEG(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      const JpegOptions& options = {});

struct PngImage {
  int width = 0;
  int height = 0;
  int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;   // PNG rows; 16-bit samples in host byte order
  std::vector<std::uint8_t> palette;  // RGB triples
  std::vector<std::uint8_t> paletteAlpha;
};

std::string encodePNG(const PngImage& image);

// Recomputes the checksum of the PNG chunk that starts at `offset`.
void fixChunkChecksum(std::string& png, std::size_t offset);

// A JPEG of fine noise (every byte of the pixels a step of i · 7919 mod
// 251): it compresses badly, so it is large for its size and its scans
// are long.
std::string noiseJPEG(int width, int height, const JpegOptions& options = {});

// The payloads of a JPEG's segments with `marker` (0xC0 for a baseline
// frame, 0xDB for quantisation tables, 0xFE for comments) before the image
// data, one after another.
std::string segment(const std::string& jpeg, unsigned char marker);

// An EXIF APP1 payload holding just an orientation tag, of the TIFF type
// `type` (3 SHORT, 4 LONG, 9 SLONG).
std::string exifWithOrientation(int orientation, bool bigEndian, int type = 3);

// The tags exiftool reads from the picture file `path`, named as its
// "-json -G1" output names them ("XMP-dc:Creator"); an empty object when
// it could not be run.
nlohmann::json exiftoolTags(const std::filesystem::path& path);

// The colour of a pixel as {R, G, B, A}.
std::vector<int> pixelAt(const Picture& picture, int x, int y);

}  // namespace vg::test
