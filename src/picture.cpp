// Pixel conversion, Catmull-Rom shrinking and orientation.
#include "picture.h"

#include <algorithm>
#include <cmath>

namespace vg {

int bytesPerPixel(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Grey: return 1;
    case PixelLayout::GreyAlpha: return 2;
    case PixelLayout::RGB: return 3;
    default: return 4;
  }
}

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

void toRGBRow(PixelLayout layout, const std::uint8_t* in, std::uint8_t* out, int width) {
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

Picture toRGB(const Raster& raster) {
  Picture picture(raster.Width, raster.Height);
  const std::size_t stride = static_cast<std::size_t>(raster.Width) * bytesPerPixel(raster.Layout);
  for (int y = 0; y < raster.Height; ++y) {
    toRGBRow(raster.Layout, raster.Bytes.data() + y * stride, picture.row(y), raster.Width);
  }
  return picture;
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

}  // namespace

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

Shrinker::Shrinker(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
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
  for (std::size_t i = 0; i < sourceRow_.size(); ++i) sourceRow_[i] = row[i];
  const int width = out_.Width;
  float* filtered = ring_.data() + static_cast<std::size_t>(rowsAdded_ % ringRows_) * width * 4;
  for (int x = 0; x < width; ++x) {
    const Taps& tap = columns_[static_cast<std::size_t>(x)];
    const float* pixel = sourceRow_.data() + static_cast<std::size_t>(tap.first) * 4;
    float red = 0, green = 0, blue = 0, alpha = 0;
    for (const float weight : tap.weights) {
      red += weight * pixel[0];
      green += weight * pixel[1];
      blue += weight * pixel[2];
      alpha += weight * pixel[3];
      pixel += 4;
    }
    filtered[4 * x] = red;
    filtered[4 * x + 1] = green;
    filtered[4 * x + 2] = blue;
    filtered[4 * x + 3] = alpha;
  }
  ++rowsAdded_;
  emitReadyRows();
}

void Shrinker::emitReadyRows() {
  const std::size_t values = static_cast<std::size_t>(out_.Width) * 4;
  std::vector<float>& sum = sum_;
  while (rowsEmitted_ < out_.Height) {
    const Taps& tap = rows_[static_cast<std::size_t>(rowsEmitted_)];
    if (tap.first + static_cast<int>(tap.weights.size()) > rowsAdded_) return;
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::size_t j = 0; j < tap.weights.size(); ++j) {
      const float weight = tap.weights[j];
      const float* filtered =
          ring_.data() + static_cast<std::size_t>((tap.first + static_cast<int>(j)) % ringRows_) * values;
      for (std::size_t v = 0; v < values; ++v) sum[v] += weight * filtered[v];
    }
    std::uint8_t* out = out_.row(rowsEmitted_);
    for (std::size_t v = 0; v < values; v += 4) {
      // The kernel's negative lobes can overshoot; keep a valid premultiplied
      // pixel: every channel within 0 to 255 and no colour above its alpha.
      const float alpha = std::clamp(std::nearbyint(sum[v + 3]), 0.0f, 255.0f);
      for (int c = 0; c < 3; ++c) out[v + c] = static_cast<std::uint8_t>(
          std::clamp(std::nearbyint(sum[v + c]), 0.0f, alpha));
      out[v + 3] = static_cast<std::uint8_t>(alpha);
    }
    ++rowsEmitted_;
  }
}

Picture Shrinker::finish() { return std::move(out_); }

Picture resizeMax(const Picture& picture, int largestSide) {
  const Size size = fittedSize(picture.Width, picture.Height, largestSide);
  if (size.Width == picture.Width && size.Height == picture.Height) return picture;
  Shrinker shrinker(picture.Width, picture.Height, size.Width, size.Height);
  for (int y = 0; y < picture.Height; ++y) shrinker.addRow(picture.row(y));
  return shrinker.finish();
}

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
        case 3: sourceX = width - 1 - x; sourceY = height - 1 - y; break;
        case 4: sourceY = height - 1 - y; break;
        case 5: sourceX = y; sourceY = x; break;
        case 6: sourceX = y; sourceY = height - 1 - x; break;
        case 7: sourceX = width - 1 - y; sourceY = height - 1 - x; break;
        case 8: sourceX = width - 1 - y; sourceY = x; break;
      }
      const std::uint8_t* in = picture.row(sourceY) + static_cast<std::size_t>(sourceX) * 4;
      std::copy(in, in + 4, out);
    }
  }
  return upright;
}

}  // namespace vg
