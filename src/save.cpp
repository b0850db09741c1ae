// JPEG writing with libjpeg.
#include "save.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <jpeglib.h>

#include "platform.h"

namespace fs = std::filesystem;

namespace vg {

namespace {

constexpr int jpegQuality = 85;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {}

struct JpegCompressor {
  jpeg_compress_struct info{};
  bool created = false;
  ~JpegCompressor() {
    if (created) jpeg_destroy_compress(&info);
  }
};

std::string describe(const std::string& operation, const std::string& path, int error) {
  return operation + " " + path + ": " + std::generic_category().message(error);
}

// Encodes into `file`; the error text, or empty text on success.
std::string encode(const Picture& picture, std::FILE* file, const std::string& partPath,
                   std::string_view comment) {
  JpegCompressor jpeg;
  JpegErrors errors;
  jpeg.info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegErrorExit;
  errors.manager.output_message = jpegOutputMessage;
  errno = 0;
  if (setjmp(errors.jump)) {
    // A failed write leaves errno set; other failures are libjpeg's own.
    if (errno != 0) return describe("write", partPath, errno);
    char message[JMSG_LENGTH_MAX];
    errors.manager.format_message(reinterpret_cast<j_common_ptr>(&jpeg.info), message);
    return "encode " + partPath + ": " + message;
  }
  jpeg_create_compress(&jpeg.info);
  jpeg.created = true;
  jpeg_stdio_dest(&jpeg.info, file);
  jpeg.info.image_width = static_cast<JDIMENSION>(picture.Width);
  jpeg.info.image_height = static_cast<JDIMENSION>(picture.Height);
  jpeg.info.input_components = 4;
  jpeg.info.in_color_space = JCS_EXT_RGBX;  // the fourth byte, alpha, is skipped
  // The defaults are baseline Huffman coding, Y/Cb/Cr with 2×2 luminance
  // sampling (4:2:0); the quality scales the standard tables by 200 − 2q
  // per cent, kept within 1 to 255.
  jpeg_set_defaults(&jpeg.info);
  jpeg_set_quality(&jpeg.info, jpegQuality, TRUE);
  jpeg_start_compress(&jpeg.info, TRUE);
  if (!comment.empty()) {
    // A segment holds at most 65,533 bytes of data after its length.
    const std::string_view kept = comment.substr(0, 65533);
    jpeg_write_marker(&jpeg.info, JPEG_COM, reinterpret_cast<const JOCTET*>(kept.data()),
                      static_cast<unsigned int>(kept.size()));
  }
  while (jpeg.info.next_scanline < jpeg.info.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(picture.row(static_cast<int>(jpeg.info.next_scanline)))};
    jpeg_write_scanlines(&jpeg.info, row, 1);
  }
  jpeg_finish_compress(&jpeg.info);  // flushes the file and fails on a write error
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
