#pragma once
// Decoding of a picture file at its natural size into the program's page
// format: QImage::Format_RGB32, transparent parts composed onto a
// background colour (white for pages).
//
// Decoding goes through QImageReader, so the formats are those of Qt's
// built-in readers and its image-format plugins (jpeg and gif from Qt
// itself, tif and webp from qt6-image-formats-plugins). The EXIF turn is not
// applied here (autoTransform off): page loading turns the picture itself.
//
// Against decompression bombs the size the file's header announces is
// checked before any pixel is decoded; a picture larger than
// kMaxDecodedPixels is refused as invalid, and Qt's own allocation limit is
// set to the same memory so that a reader which announces no size is still
// bounded.
#include <QRgb>
#include <QImage>

#include <cstdint>
#include <string>

namespace folivant {

// The largest picture decoded: 2^28 pixels, which is 1 GiB in RGB32
// (e.g. 16384 x 16384, or a 24 MP page eleven times over).
inline constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 28;
// The same limit in MiB, handed to QImageReader::setAllocationLimit.
inline constexpr int kDecodeAllocationLimitMiB = 1024;

// Sets Qt's allocation limit to kDecodeAllocationLimitMiB (once; every
// decode of a whole picture calls it first).
void ApplyDecodeAllocationLimit();

enum class PictureStatus {
  kLoaded,     // the picture was decoded
  kNoDecoder,  // a picture type that no installed decoder (plugin) reads
  kInvalid,    // missing, unreadable, corrupt, cut short or too large
};

struct DecodedPicture {
  PictureStatus status = PictureStatus::kInvalid;
  // Format_RGB32 at the file's own pixel size when status is kLoaded, else null.
  QImage image;
};

// Decodes the first picture of the file at `path` (its bytes exactly as the
// file system gives them, whether or not they are UTF-8) at its natural
// size. Alpha is composed onto `background` (0xRRGGBB) exactly: each
// channel becomes (c * a + b * (255 - a)) / 255, rounded to the nearest. A
// file whose contents or name make it a picture type no installed reader
// handles gives kNoDecoder; every other failure gives kInvalid. Safe to call
// from any thread.
DecodedPicture DecodePictureFile(const std::string& path, QRgb background = 0xFFFFFF);

// The same, decoding into `buffer`'s memory when the reader's output has its
// size and format and nothing else shares it (the page loader hands in the
// picture a load replaces). The buffer is consumed either way.
DecodedPicture DecodePictureFile(const std::string& path, QRgb background, QImage buffer);

// True when the file at `path` (its bytes) is a regular file that an
// installed reader recognises as a picture it reads; nothing is decoded.
bool IsReadablePictureFile(const std::string& path);

// Makes any decoded picture Format_RGB32 with alpha composed onto
// `background` as above. A null image stays null.
QImage ToOpaqueRgb32(QImage image, QRgb background);

}  // namespace folivant
