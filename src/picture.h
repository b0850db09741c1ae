// Pictures in memory: the RGBA raster every part of the program hands
// around, conversion of decoded pixel layouts into it, the fitter that
// brings photos to size with Catmull-Rom shrinking (streamed row by row, so
// a large photo is never held whole), and the eight EXIF orientations.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vg {

// RGBA, 8 bits per channel, alpha premultiplied, rows top to bottom, origin
// (0,0). A new picture is fully transparent.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // Width * Height * 4 bytes

  Picture() = default;
  Picture(int width, int height)
      : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height * 4) {}
  std::uint8_t* row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Width * 4; }
  const std::uint8_t* row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Width * 4; }
};

// The pixel layouts decoders produce.
enum class PixelLayout {
  Grey,               // 1 byte
  GreyAlpha,          // 2 bytes, alpha not premultiplied
  RGB,                // 3 bytes
  RGBA,               // 4 bytes, alpha not premultiplied
  PremultipliedRGBA,  // 4 bytes: the Picture layout
  CMYK,               // 4 bytes, 0 meaning no ink
  InvertedCMYK,       // 4 bytes, 255 meaning no ink, as Adobe writes CMYK and YCCK JPEGs
};

// Converts `width` pixels of `layout` at `in` to premultiplied RGBA at `out`
// (replacing, not blending).
void toPremultipliedRow(PixelLayout layout, const std::uint8_t* in, std::uint8_t* out, int width);

// The size a picture of `width` × `height` is shrunk to so that neither side
// exceeds `largestSide` (unchanged when it already fits): the longer side
// becomes `largestSide`, the other is scaled and truncated, at least 1.
struct Size {
  int Width = 0;
  int Height = 0;
  bool operator==(const Size&) const = default;
};
Size fittedSize(int width, int height, int largestSide);

// Shrinks a picture fed row by row with the Catmull-Rom kernel: separable,
// the kernel stretched by the shrink ratio, output centre x + 0.5 taken from
// source position (x + 0.5) · ratio, weights normalised by their sum, pixels
// outside the picture unused. Only as many filtered rows are kept as the
// vertical kernel spans. Enlarging is not supported: the target must not be
// larger than the source on either side.
class Shrinker {
 public:
  Shrinker(int sourceWidth, int sourceHeight, int width, int height);
  // Takes the next source row, `sourceWidth` premultiplied RGBA pixels.
  void addRow(const std::uint8_t* row);
  // The shrunk picture, once every source row has been added.
  Picture finish();

  struct Taps {
    int first = 0;               // first source index
    std::vector<float> weights;  // one per source index from `first`
  };

 private:
  void emitReadyRows();

  int sourceHeight_;
  // The horizontal taps, each padded with zero weights to the same count
  // (columnTaps_), so that the sums of four output pixels run side by side:
  // each sum is still added in its own order, and a zero weight adds +0.
  int columnTaps_ = 0;
  std::vector<int> columnFirsts_;
  // columnTaps_ a column, each weight four times over: one for each
  // channel of the pixel it multiplies.
  std::vector<float> columnWeights_;
  std::vector<Taps> rows_;
  // The current row as floats, followed by columnTaps_ zero pixels that
  // the padded taps of the last columns may reach.
  std::vector<float> sourceRow_;
  std::vector<float> ring_;  // horizontally filtered rows, ringRows_ of them
  std::vector<float> sum_;   // one output row being summed
  int ringRows_ = 0;
  int rowsAdded_ = 0;
  int rowsEmitted_ = 0;
  Picture out_;
};

// The one way pictures are fitted: fed the rows of a `width` × `height`
// picture (premultiplied RGBA) one by one, it makes the picture with
// neither side above `largestSide`, shrunk on the fly with the Shrinker
// when it is too large, copied otherwise. A large picture is shrunk on a
// thread of its own, batches of rows at a time, while the caller decodes
// the next rows; the result is the same to the byte.
class Fitter {
 public:
  Fitter(int width, int height, int largestSide);
  ~Fitter();
  Fitter(const Fitter&) = delete;
  Fitter& operator=(const Fitter&) = delete;
  void addRow(const std::uint8_t* row);
  // True once every row has been added.
  bool complete() const { return rows_ == height_; }
  Picture finish();

 private:
  class Worker;

  int width_, height_;
  int rows_ = 0;
  std::optional<Shrinker> shrinker_;
  std::unique_ptr<Worker> worker_;  // when the shrinking has a thread of its own
  Picture whole_;
};

// `picture` turned upright for an EXIF orientation value (2 to 8 mirror or
// rotate it; anything else leaves it as it is).
Picture orient(Picture picture, int orientation);

}  // namespace vg
