// Decoding a JPEG file through libjpeg directly (the libjpeg62-turbo that the
// toolkit's own JPEG reader uses), for the first page of a document, which is
// decoded on a thread of its own while the application object is still being
// made. The toolkit's image reader loads its format plug-ins through state
// that the application's constructor resets, so it cannot start that early;
// this decode needs nothing of the toolkit, and the QImage is made of its
// memory once the application object exists.
//
// For every file it accepts, its picture equals the toolkit reader's byte for
// byte, because it asks libjpeg for the same thing: the default
// decompression settings (accurate integer transform, smooth upsampling),
// colour converted by libjpeg straight into 32-bit pixels whose spare byte is
// 0xFF, and the reader's density rule (JFIF units 1: dots per inch * 5000 /
// 127, truncated; units 2: dots per centimetre * 100; anything else keeps
// QImage's default). Whatever the toolkit's decode would carry besides
// pixels and density (a comment becomes image text, an APP2 colour profile a
// colour space), and whatever the two might handle differently (any libjpeg
// warning, one- or four-component pictures), is refused, and the caller
// decodes the normal way.
#include "imaging/plain_jpeg_decode.h"

#include <jpeglib.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>

#include "imaging/picture_decoder.h"
#include "platform/regular_file.h"

namespace folivant {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to the phase that was running.
struct ErrorManager {
  jpeg_error_mgr pub;  // first, so that libjpeg's pointer to it points here too
  std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are counted (num_warnings), never printed.
void Silent(j_common_ptr) {}

// Markers kept while the header is read: a comment of any length and the
// start of every APP2 block are enough to refuse the file.
constexpr unsigned kMarkerBytesKept = 16;

// The two phases that libjpeg may leave by longjmp. Their frames hold only
// plain C state, so the jump skips no destructor and no local that changes
// after setjmp is read after it.
bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* errors, std::FILE* file) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(info);
  jpeg_stdio_src(info, file);
  jpeg_save_markers(info, JPEG_COM, kMarkerBytesKept);
  jpeg_save_markers(info, JPEG_APP0 + 2, kMarkerBytesKept);
  return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

bool ReadPixels(jpeg_decompress_struct* info, ErrorManager* errors, unsigned char* bits,
                std::size_t bytes_per_line) {
  if (setjmp(errors->jump)) return false;
  if (!jpeg_start_decompress(info)) return false;
  if (info->output_components != 4) return false;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = bits + bytes_per_line * info->output_scanline;
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
  }
  return jpeg_finish_decompress(info) == TRUE;
}

// Format_RGB32 holds each pixel as the native 32-bit value 0xFFRRGGBB.
constexpr J_COLOR_SPACE kRgb32ColorSpace =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

bool StartsWithSoi(int fd) {
  unsigned char head[2] = {0, 0};
  return ::pread(fd, head, sizeof head, 0) == 2 && head[0] == 0xFF && head[1] == 0xD8;
}

// The toolkit's dots per metre for one JFIF density value; 0 leaves QImage's
// default (QImage ignores a density of 0).
int DotsPerMetre(unsigned unit, unsigned density) {
  if (unit == 1) return static_cast<int>(density * 5000u / 127u);
  if (unit == 2) return static_cast<int>(density * 100u);
  return 0;
}

}  // namespace

std::optional<PlainJpegPicture> DecodePlainJpeg(const std::string& path) {
  platform::UniqueFd fd = platform::OpenRegularFile(path);
  if (!fd.ok() || !StartsWithSoi(fd.get())) return std::nullopt;
  std::FILE* file = ::fdopen(fd.get(), "rb");
  if (file == nullptr) return std::nullopt;
  fd.release();

  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JumpOut;
  errors.pub.output_message = Silent;

  PlainJpegPicture picture;
  bool accepted = ReadHeader(&info, &errors, file) && errors.pub.num_warnings == 0 &&
                  info.num_components == 3 &&
                  (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) &&
                  info.marker_list == nullptr && info.image_width > 0 && info.image_height > 0 &&
                  static_cast<std::int64_t>(info.image_width) * info.image_height <=
                      kMaxDecodedPixels;
  picture.dots_per_metre_x = DotsPerMetre(info.density_unit, info.X_density);
  picture.dots_per_metre_y = DotsPerMetre(info.density_unit, info.Y_density);
  // A density on one axis only would leave the other to a default that the
  // caller could not tell apart from the file's.
  if ((picture.dots_per_metre_x == 0) != (picture.dots_per_metre_y == 0)) accepted = false;
  if (accepted) {
    info.out_color_space = kRgb32ColorSpace;
    picture.width = static_cast<int>(info.image_width);
    picture.height = static_cast<int>(info.image_height);
    const std::size_t bytes_per_line = static_cast<std::size_t>(picture.width) * 4;
    picture.bits.reset(new (std::nothrow) unsigned char[bytes_per_line * static_cast<std::size_t>(picture.height)]);
    accepted = picture.bits != nullptr && ReadPixels(&info, &errors, picture.bits.get(), bytes_per_line) &&
               errors.pub.num_warnings == 0 && picture.width == static_cast<int>(info.output_width) &&
               picture.height == static_cast<int>(info.output_height);
  }
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  if (!accepted) return std::nullopt;
  return picture;
}

QImage TakeAsImage(PlainJpegPicture& picture) {
  if (!picture.bits) return QImage();
  unsigned char* bits = picture.bits.release();
  QImage image(
      bits, picture.width, picture.height, static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGB32,
      [](void* memory) { delete[] static_cast<unsigned char*>(memory); }, bits);
  if (picture.dots_per_metre_x != 0) {
    image.setDotsPerMeterX(picture.dots_per_metre_x);
    image.setDotsPerMeterY(picture.dots_per_metre_y);
  }
  picture = PlainJpegPicture();
  return image;
}

}  // namespace folivant
