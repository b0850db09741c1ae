// Pixel conversion, Catmull-Rom shrinking and orientation.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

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
    : sourceHeight_(sourceHeight), rows_(catmullRomTaps(sourceHeight, height)), out_(width, height) {
  const std::vector<Taps> columns = catmullRomTaps(sourceWidth, width);
  for (const Taps& tap : columns) columnTaps_ = std::max(columnTaps_, static_cast<int>(tap.weights.size()));
  columnFirsts_.reserve(columns.size());
  columnWeights_.assign(columns.size() * static_cast<std::size_t>(columnTaps_) * 4, 0.0f);
  for (std::size_t x = 0; x < columns.size(); ++x) {
    columnFirsts_.push_back(columns[x].first);
    float* weights = columnWeights_.data() + x * static_cast<std::size_t>(columnTaps_) * 4;
    for (const float weight : columns[x].weights) weights = std::fill_n(weights, 4, weight);
  }
  sourceRow_.assign((static_cast<std::size_t>(sourceWidth) + static_cast<std::size_t>(columnTaps_)) * 4,
                    0.0f);
  for (const Taps& tap : rows_) ringRows_ = std::max(ringRows_, static_cast<int>(tap.weights.size()));
  ring_.resize(static_cast<std::size_t>(ringRows_) * width * 4);
  sum_.resize(static_cast<std::size_t>(width) * 4);
}

void Shrinker::addRow(const std::uint8_t* row) {
  if (rowsAdded_ >= sourceHeight_) return;
  const std::size_t sourceBytes = sourceRow_.size() - static_cast<std::size_t>(columnTaps_) * 4;
  widen(row, sourceRow_.data(), sourceBytes);
  const auto* source = reinterpret_cast<const Vec4*>(sourceRow_.data());

  const int width = out_.Width;
  const int taps = columnTaps_;
  auto* filtered =
      reinterpret_cast<Vec4*>(ring_.data() + static_cast<std::size_t>(rowsAdded_ % ringRows_) * width * 4);
  const auto weightsOf = [this, taps](int x) {
    return reinterpret_cast<const Vec4*>(columnWeights_.data()) + static_cast<std::size_t>(x) * taps;
  };
  // Four sums at a time: each waits on its own additions only, so the
  // processor overlaps them (one sum alone waits on each addition, and its
  // speed then hangs on where the loop happens to lie).
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const Vec4 *p0 = source + columnFirsts_[x], *p1 = source + columnFirsts_[x + 1],
               *p2 = source + columnFirsts_[x + 2], *p3 = source + columnFirsts_[x + 3];
    const Vec4 *w0 = weightsOf(x), *w1 = weightsOf(x + 1), *w2 = weightsOf(x + 2), *w3 = weightsOf(x + 3);
    Vec4 a{}, b{}, c{}, d{};
    for (int j = 0; j < taps; ++j) {
      a += w0[j] * p0[j];
      b += w1[j] * p1[j];
      c += w2[j] * p2[j];
      d += w3[j] * p3[j];
    }
    filtered[x] = a, filtered[x + 1] = b, filtered[x + 2] = c, filtered[x + 3] = d;
  }
  for (; x < width; ++x) {
    const Vec4* pixel = source + columnFirsts_[x];
    const Vec4* weight = weightsOf(x);
    Vec4 sum{};
    for (int j = 0; j < taps; ++j) sum += weight[j] * pixel[j];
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

// Rows handed from the decoding thread to the shrinking one in batches:
// three buffers, one being filled, one being shrunk, one ready between.
class Fitter::Worker {
 public:
  Worker(Shrinker& shrinker, std::size_t rowBytes) : shrinker_(shrinker), rowBytes_(rowBytes) {
    for (int index = 0; index < batchCount; ++index) {
      batches_[index].resize(rowBytes * batchRows);
      free_.push_back(index);
    }
    thread_ = std::thread([this] { shrinkBatches(); });
  }

  // Stops at once when the rows were not all added (a decoding error).
  ~Worker() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void add(const std::uint8_t* row) {
    if (filling_ < 0) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !free_.empty(); });
      filling_ = free_.front();
      free_.pop_front();
    }
    std::memcpy(batches_[filling_].data() + rowBytes_ * filled_, row, rowBytes_);
    if (++filled_ == batchRows) handOver();
  }

  // Waits until every row added is shrunk.
  void finish() {
    if (filling_ >= 0) handOver();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.empty() && free_.size() == batchCount; });
  }

 private:
  static constexpr int batchCount = 3;
  static constexpr std::size_t batchRows = 16;

  struct Batch {
    int index;
    std::size_t rows;
  };

  void handOver() {
    {
      const std::lock_guard lock(mutex_);
      full_.push_back({filling_, filled_});
    }
    changed_.notify_all();
    filling_ = -1;
    filled_ = 0;
  }

  void shrinkBatches() {
    for (;;) {
      Batch batch{};
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !full_.empty(); });
        if (stopping_) return;
        batch = full_.front();
        full_.pop_front();
      }
      const std::uint8_t* rows = batches_[batch.index].data();
      for (std::size_t row = 0; row < batch.rows; ++row) shrinker_.addRow(rows + rowBytes_ * row);
      {
        const std::lock_guard lock(mutex_);
        free_.push_back(batch.index);
      }
      changed_.notify_all();
    }
  }

  Shrinker& shrinker_;
  const std::size_t rowBytes_;
  std::vector<std::uint8_t> batches_[batchCount];
  int filling_ = -1;  // the batch being filled by the caller, or none
  std::size_t filled_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> free_;    // batches free to fill
  std::deque<Batch> full_;  // batches waiting to be shrunk, in order
  bool stopping_ = false;
  std::thread thread_;
};

namespace {

// Pictures of at least this many pixels are worth a thread: below, its
// start costs more than it saves.
constexpr std::int64_t threadedPixels = 2'000'000;

}  // namespace

Fitter::Fitter(int width, int height, int largestSide) : width_(width), height_(height) {
  const Size size = fittedSize(width, height, largestSide);
  if (size.Width == width && size.Height == height) {
    whole_ = Picture(width, height);
    return;
  }
  shrinker_.emplace(width, height, size.Width, size.Height);
  if (static_cast<std::int64_t>(width) * height >= threadedPixels &&
      std::thread::hardware_concurrency() > 1) {
    try {
      worker_ = std::make_unique<Worker>(*shrinker_, static_cast<std::size_t>(width) * 4);
    } catch (const std::system_error&) {
      // No thread to be had: the rows are shrunk as they come.
    }
  }
}

Fitter::~Fitter() = default;

void Fitter::addRow(const std::uint8_t* row) {
  if (rows_ >= height_) {
    // More rows than the picture has are not taken.
  } else if (worker_) {
    worker_->add(row);
  } else if (shrinker_) {
    shrinker_->addRow(row);
  } else {
    std::memcpy(whole_.row(rows_), row, static_cast<std::size_t>(width_) * 4);
  }
  ++rows_;
}

Picture Fitter::finish() {
  if (worker_) {
    worker_->finish();
    worker_.reset();
  }
  return shrinker_ ? shrinker_->finish() : std::move(whole_);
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
