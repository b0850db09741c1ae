// What the JPEG reader and writer share of libjpeg: an error manager that
// jumps back to the caller instead of ending the process and prints
// nothing, owners that destroy the codec objects on every way out, and the
// mark of an XMP segment.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <string_view>

#include <jpeglib.h>

namespace vg {

// What an APP1 segment holding an XMP packet begins with, its final zero
// byte included.
inline constexpr std::string_view xmpSegmentPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};

// libjpeg's error manager and the place its errors jump back to (set with
// setjmp before the first libjpeg call). `Manager` comes first: libjpeg
// hands back a pointer to it, which is then a pointer to the whole.
struct JpegErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// The JpegErrors whose manager libjpeg handed back.
inline JpegErrors& jpegErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegErrors*>(info->err); }

// Makes `errors` the error manager of a codec object: an error jumps back,
// nothing is printed, warnings go to `onWarning` (or are dropped).
template <typename Codec>
void attachJpegErrors(Codec& codec, JpegErrors& errors, void (*onWarning)(j_common_ptr, int) = nullptr) {
  codec.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = [](j_common_ptr info) { std::longjmp(jpegErrorsOf(info).Jump, 1); };
  errors.Manager.output_message = [](j_common_ptr) {};
  errors.Manager.emit_message = onWarning != nullptr ? onWarning : [](j_common_ptr, int) {};
}

// Owns a decompressor once it is created, so it is destroyed on every way out.
struct JpegDecompressor {
  jpeg_decompress_struct Info{};
  bool Created = false;
  ~JpegDecompressor() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

// Owns a compressor once it is created.
struct JpegCompressor {
  jpeg_compress_struct Info{};
  bool Created = false;
  ~JpegCompressor() {
    if (Created) jpeg_destroy_compress(&Info);
  }
};

}  // namespace vg
