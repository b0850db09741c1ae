// JPEG writing with libjpeg.
#include "save.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "jpeg.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

constexpr int jpegQuality = 85;

std::string describe(const std::string& operation, const std::string& path, int error) {
  return operation + " " + path + ": " + std::generic_category().message(error);
}

// Encodes into `file`; the error text, or empty text on success.
std::string encode(const Picture& picture, std::FILE* file, const std::string& partPath,
                   std::string_view comment) {
  JpegCompressor jpeg;
  JpegErrors errors;
  attachJpegErrors(jpeg.Info, errors);
  errno = 0;
  if (setjmp(errors.Jump)) {
    // A failed write leaves errno set; other failures are libjpeg's own.
    if (errno != 0) return describe("write", partPath, errno);
    char message[JMSG_LENGTH_MAX];
    errors.Manager.format_message(reinterpret_cast<j_common_ptr>(&jpeg.Info), message);
    return "encode " + partPath + ": " + message;
  }
  jpeg_create_compress(&jpeg.Info);
  jpeg.Created = true;
  jpeg_stdio_dest(&jpeg.Info, file);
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
  if (!comment.empty()) {
    // A segment holds at most 65,533 bytes of data after its length.
    const std::string_view kept = comment.substr(0, 65533);
    jpeg_write_marker(&jpeg.Info, JPEG_COM, reinterpret_cast<const JOCTET*>(kept.data()),
                      static_cast<unsigned int>(kept.size()));
  }
  while (jpeg.Info.next_scanline < jpeg.Info.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(picture.row(static_cast<int>(jpeg.Info.next_scanline)))};
    jpeg_write_scanlines(&jpeg.Info, row, 1);
  }
  jpeg_finish_compress(&jpeg.Info);  // flushes the file and fails on a write error
  return {};
}

}  // namespace

std::expected<void, std::string> saveJPEG(const Picture& picture, const std::string& path,
                                          std::string_view comment) {
  const std::string partPath = path + ".part";
  std::FILE* file = openFile(partPath, "w+b");
  if (file == nullptr) return std::unexpected(describe("open", partPath, errno));

  std::string encodeError;
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height * 4) {
    encodeError = "encode " + partPath + ": empty picture";
  } else {
    encodeError = encode(picture, file, partPath, comment);
  }
  const int closeResult = std::fclose(file);
  const int closeErrno = errno;

  std::error_code ignored;
  if (!encodeError.empty()) {
    fs::remove(toPath(partPath), ignored);
    return std::unexpected(encodeError);
  }
  if (closeResult != 0) {
    fs::remove(toPath(partPath), ignored);
    return std::unexpected(describe("close", partPath, closeErrno));
  }
  std::error_code renameError;
  fs::rename(toPath(partPath), toPath(path), renameError);
  if (renameError) {
    return std::unexpected("rename " + partPath + " " + path + ": " + renameError.message());
  }
  return {};
}

}  // namespace vg
