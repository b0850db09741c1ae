// Pixel conversion, Catmull-Rom shrinking and orientation.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vg {

namespace {

// a · b / 255, rounded.
std::uint8_t scale255(unsigned a, unsigned b) {
  const unsigned product = a * b + 128;
  return static_cast<std::uint8_t>((product + (product >> 8)) >> 8);
}

void setPixel(std::uint8_t* out, unsigned red, unsigned green, unsigned blue, unsigned alpha) {
  out[0] = scale255(red, alpha);
  out[1] = scale255(green, alpha);
  out[2] = scale255(blue, alpha);
  out[3] = static_cast<std::uint8_t>(alpha);
}

}  // namespace

void toPremultipliedRow(PixelLayout layout, const std::uint8_t* in, std::uint8_t* out, int width) {
  for (int x = 0; x < width; ++x, out += 4) {
    switch (layout) {
      case PixelLayout::Grey:
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
        in += 1;
        break;
      case PixelLayout::GreyAlpha:
        setPixel(out, in[0], in[0], in[0], in[1]);
        in += 2;
        break;
      case PixelLayout::RGB:
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
        in += 3;
        break;
      case PixelLayout::RGBA:
        setPixel(out, in[0], in[1], in[2], in[3]);
        in += 4;
        break;
      case PixelLayout::PremultipliedRGBA:
        std::copy(in, in + 4, out);
        in += 4;
        break;
      case PixelLayout::CMYK:
        out[0] = scale255(255u - in[0], 255u - in[3]);
        out[1] = scale255(255u - in[1], 255u - in[3]);
        out[2] = scale255(255u - in[2], 255u - in[3]);
        out[3] = 255;
        in += 4;
        break;
      case PixelLayout::InvertedCMYK:
        out[0] = scale255(in[0], in[3]);
        out[1] = scale255(in[1], in[3]);
        out[2] = scale255(in[2], in[3]);
        out[3] = 255;
        in += 4;
        break;
    }
  }
}

Size fittedSize(int width, int height, int largestSide) {
  if (width <= largestSide && height <= largestSide) return {width, height};
  if (height > width) {
    const auto newWidth = static_cast<int>(static_cast<std::int64_t>(width) * largestSide / height);
    return {std::max(newWidth, 1), largestSide};
  }
  const auto newHeight = static_cast<int>(static_cast<std::int64_t>(height) * largestSide / width);
  return {largestSide, std::max(newHeight, 1)};
}

namespace {

double catmullRom(double t) {
  t = std::abs(t);
  if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
  if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
  return 0;
}

// The Catmull-Rom taps of each of `outputSize` samples over `inputSize`.
std::vector<Shrinker::Taps> catmullRomTaps(int inputSize, int outputSize) {
  const double ratio = static_cast<double>(inputSize) / outputSize;
  const double scale = std::max(ratio, 1.0);  // stretch the kernel when shrinking
  const double support = 2 * scale;
  std::vector<Shrinker::Taps> taps(static_cast<std::size_t>(outputSize));
  for (int x = 0; x < outputSize; ++x) {
    const double centre = (x + 0.5) * ratio;
    const int first = std::max(0, static_cast<int>(std::floor(centre - support - 0.5)));
    const int last = std::min(inputSize - 1, static_cast<int>(std::ceil(centre + support - 0.5)));
    std::vector<double> weights;
    double sum = 0;
    for (int i = first; i <= last; ++i) {
      const double weight = catmullRom((i + 0.5 - centre) / scale);
      weights.push_back(weight);
      sum += weight;
    }
    // Drop the zero weights at both ends so the loops only touch what counts.
    std::size_t begin = 0;
    std::size_t end = weights.size();
    while (begin < end && weights[begin] == 0) ++begin;
    while (end > begin && weights[end - 1] == 0) --end;
    Shrinker::Taps& tap = taps[static_cast<std::size_t>(x)];
    tap.first = first + static_cast<int>(begin);
    for (std::size_t i = begin; i < end; ++i) {
      tap.weights.push_back(static_cast<float>(weights[i] / sum));
    }
  }
  return taps;
}

// Four floats, one pixel's channels, added and multiplied as one SIMD value.
using Vec4 = float __attribute__((vector_size(16)));
// The float buffers are viewed as Vec4 arrays; new gives them that alignment.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(Vec4));

// Bytes to floats; written as a plain loop over restrict pointers so the
// compiler turns it into SIMD widening.
void widen(const std::uint8_t* __restrict in, float* __restrict out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
}

// Rounds the summed pixels to bytes. The kernel's negative lobes can
// overshoot, so each pixel is first made a valid premultiplied one: every
// channel within 0 to 255 and no colour above its alpha.
void storeRow(const Vec4* sum, std::uint8_t* out, int width) {
  using Int4 = std::int32_t __attribute__((vector_size(16)));
  using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
  const Vec4 zero{};
  for (int x = 0; x < width; ++x, out += 4) {
    Vec4 value = sum[x];
    const float alpha = std::clamp(value[3], 0.0f, 255.0f);
    const Vec4 limit{alpha, alpha, alpha, 255.0f};
    value = value > zero ? value : zero;
    value = value < limit ? value : limit;
    const Bytes4 bytes = __builtin_convertvector(__builtin_convertvector(value + 0.5f, Int4), Bytes4);
    std::memcpy(out, &bytes, sizeof bytes);
  }
}

}  // namespace

Shrinker::Shrinker(int sourceWidth, int sourceHeight, int width, int height)
    : sourceHeight_(sourceHeight),
      columns_(catmullRomTaps(sourceWidth, width)),
      rows_(catmullRomTaps(sourceHeight, height)),
      sourceRow_(static_cast<std::size_t>(sourceWidth) * 4),
      out_(width, height) {
  for (const Taps& tap : rows_) ringRows_ = std::max(ringRows_, static_cast<int>(tap.weights.size()));
  ring_.resize(static_cast<std::size_t>(ringRows_) * width * 4);
  sum_.resize(static_cast<std::size_t>(width) * 4);
}

void Shrinker::addRow(const std::uint8_t* row) {
  if (rowsAdded_ >= sourceHeight_) return;
  widen(row, sourceRow_.data(), sourceRow_.size());
  const auto* source = reinterpret_cast<const Vec4*>(sourceRow_.data());

  const int width = out_.Width;
  auto* filtered =
      reinterpret_cast<Vec4*>(ring_.data() + static_cast<std::size_t>(rowsAdded_ % ringRows_) * width * 4);
  for (int x = 0; x < width; ++x) {
    const Taps& tap = columns_[static_cast<std::size_t>(x)];
    const Vec4* pixel = source + tap.first;
    Vec4 sum{};
    for (const float weight : tap.weights) sum += weight * *pixel++;
    filtered[x] = sum;
  }
  ++rowsAdded_;
  emitReadyRows();
}

void Shrinker::emitReadyRows() {
  const int width = out_.Width;
  auto* sum = reinterpret_cast<Vec4*>(sum_.data());
  std::vector<const Vec4*> rows;
  while (rowsEmitted_ < out_.Height) {
    const Taps& tap = rows_[static_cast<std::size_t>(rowsEmitted_)];
    if (tap.first + static_cast<int>(tap.weights.size()) > rowsAdded_) return;
    rows.clear();
    for (std::size_t j = 0; j < tap.weights.size(); ++j) {
      const int ringRow = (tap.first + static_cast<int>(j)) % ringRows_;
      rows.push_back(
          reinterpret_cast<const Vec4*>(ring_.data() + static_cast<std::size_t>(ringRow) * width * 4));
    }
    // Blocks of four pixels keep their sums in registers across the taps.
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      Vec4 a{}, b{}, c{}, d{};
      for (std::size_t j = 0; j < rows.size(); ++j) {
        const float weight = tap.weights[j];
        const Vec4* filtered = rows[j] + x;
        a += weight * filtered[0];
        b += weight * filtered[1];
        c += weight * filtered[2];
        d += weight * filtered[3];
      }
      sum[x] = a, sum[x + 1] = b, sum[x + 2] = c, sum[x + 3] = d;
    }
    for (; x < width; ++x) {
      Vec4 a{};
      for (std::size_t j = 0; j < rows.size(); ++j) a += tap.weights[j] * rows[j][x];
      sum[x] = a;
    }
    storeRow(sum, out_.row(rowsEmitted_), width);
    ++rowsEmitted_;
  }
}

Picture Shrinker::finish() { return std::move(out_); }

Fitter::Fitter(int width, int height, int largestSide) : width_(width), height_(height) {
  const Size size = fittedSize(width, height, largestSide);
  if (size.Width == width && size.Height == height) {
    whole_ = Picture(width, height);
  } else {
    shrinker_.emplace(width, height, size.Width, size.Height);
  }
}

void Fitter::addRow(const std::uint8_t* row) {
  if (shrinker_) {
    shrinker_->addRow(row);
  } else if (rows_ < height_) {
    std::memcpy(whole_.row(rows_), row, static_cast<std::size_t>(width_) * 4);
  }
  ++rows_;
}

Picture Fitter::finish() { return shrinker_ ? shrinker_->finish() : std::move(whole_); }

Picture orient(Picture picture, int orientation) {
  if (orientation < 2 || orientation > 8) return picture;
  const int width = picture.Width;
  const int height = picture.Height;
  const bool swapsSides = orientation >= 5;
  Picture upright(swapsSides ? height : width, swapsSides ? width : height);
  for (int y = 0; y < upright.Height; ++y) {
    std::uint8_t* out = upright.row(y);
    for (int x = 0; x < upright.Width; ++x, out += 4) {
      int sourceX = x, sourceY = y;
      switch (orientation) {
        case 2: sourceX = width - 1 - x; break;
        case 3:
          sourceX = width - 1 - x;
          sourceY = height - 1 - y;
          break;
        case 4: sourceY = height - 1 - y; break;
        case 5:
          sourceX = y;
          sourceY = x;
          break;
        case 6:
          sourceX = y;
          sourceY = height - 1 - x;
          break;
        case 7:
          sourceX = width - 1 - y;
          sourceY = height - 1 - x;
          break;
        case 8:
          sourceX = width - 1 - y;
          sourceY = x;
          break;
      }
      const std::uint8_t* in = picture.row(sourceY) + static_cast<std::size_t>(sourceX) * 4;
      std::copy(in, in + 4, out);
    }
  }
  return upright;
}

}  // namespace vg
