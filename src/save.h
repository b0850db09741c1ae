// Writing a picture as a JPEG file, through a ".part" file renamed into
// place so that no half-written picture ever stands under the final name.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "picture.h"

namespace vg {

// Writes `picture` to `path` as a baseline JPEG, quality 85, 4:2:0, alpha
// ignored, with `comment` (UTF-8 text, cut at 65,533 bytes) in a comment
// segment unless it is empty. Gives the first error of: opening `path`.part, encoding, closing,
// renaming it to `path` (the texts name the operation and the file). After
// an encoding or closing error the ".part" file is removed; nothing is ever
// left under `path` by a failed write.
std::expected<void, std::string> saveJPEG(const Picture& picture, const std::string& path,
                                          std::string_view comment = {});

}  // namespace vg
