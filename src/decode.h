// Turning downloaded image bytes into a photo fit for a question: JPEG
// (libjpeg-turbo) or PNG (libspng), picked by the signature bytes, checked
// for size, shrunk to at most 1280 pixels a side and turned upright; the
// same for a small preview of another picture; and reading a JPEG's
// segments (its size, orientation, comment and XMP packet).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "picture.h"

namespace vg {

// The largest side of a fitted photo.
inline constexpr int largestPhotoSide = 1280;

// Pictures with more pixels than this are refused before their pixels are
// decoded: a few kilobytes can claim 60000 × 60000, and a photo of this
// size already takes seconds.
inline constexpr std::uint64_t pixelBudget = 200'000'000;

// Interlaced PNG pictures are decoded whole rather than row by row, so they
// get a smaller budget (160 MB of pixels).
inline constexpr std::uint64_t wholePictureBudget = 40'000'000;

// The photo in `data`, upright and shrunk so that neither side exceeds 1280
// pixels; nothing when the data is not a JPEG or PNG picture, does not
// decode whole (cut short, corrupt, over the pixel budget), or is too small
// (longer side under 280 pixels or shorter side under 160). Prints nothing.
std::optional<Picture> decodeAndFit(std::string_view data);

// The same with a pixel budget of `budget` (and no more than
// wholePictureBudget for interlaced PNG pictures): the fuzzing build asks
// for a small one, so that a header claiming a large picture is refused at
// once and its time goes on the decoders' many paths instead.
std::optional<Picture> decodeAndFit(std::string_view data, std::uint64_t budget);

// The pixel budget of a preview: a picture of the size of a large photo
// (a preview of a photographer's own file), no more.
inline constexpr std::uint64_t previewPixelBudget = 40'000'000;

// A small picture of the JPEG or PNG picture in `data` for the review
// page: any size up to previewPixelBudget, shrunk so that neither side
// exceeds `largestSide`; nothing when it does not decode whole.
std::optional<Picture> decodePreview(std::string_view data, int largestSide);

// The extension of the kind of picture `data` begins as, by the signatures
// the decoder itself goes by: ".jpg", ".png", or empty for anything else.
std::string_view pictureExtension(std::string_view data);

// The pixel size a JPEG file states in its frame header, from the start
// of the file; nothing when `data` is not a JPEG or holds no frame header.
std::optional<Size> jpegSize(std::string_view data);

// The EXIF orientation (1 to 8) in the payload of a JPEG APP1 segment, or 1
// when there is none or it cannot be read.
int exifOrientation(std::string_view app1);

// The payload of the first segment with the marker `marker` (0xFE for a
// comment, 0xE1 for APP1) whose payload begins with `prefix`, after that
// prefix, in the JPEG file `data` before its first scan; empty when there
// is none or the data is not a JPEG file. `data` may be just the start of
// the file.
std::string jpegSegment(std::string_view data, unsigned char marker, std::string_view prefix = {});

// The text of the first comment segment.
std::string jpegComment(std::string_view data);

// The XMP packet of the JPEG file `data`, or empty.
std::string jpegXMP(std::string_view data);

}  // namespace vg
