// Writing a picture as a JPEG file, through a ".part" file renamed into
// place so that no half-written picture ever stands under the final name.
#pragma once

#include <string>
#include <string_view>

#include "error.h"
#include "picture.h"

namespace vg {

// Writes `picture` to `path` as a baseline JPEG, quality 85, 4:2:0, with
// see-through areas shown on white, through writeFileThroughPart. Unless
// they are empty, the XMP packet `xmp` goes in an APP1 segment (left out
// when it would not fit one) and `comment` (UTF-8 text, cut at 65,533
// bytes) in a comment segment. An encoding error names the temporary file
// (partPathOf), where the picture would have been written.
Result<> saveJPEG(const Picture& picture, const std::string& path, std::string_view comment = {},
                  std::string_view xmp = {});

}  // namespace vg
