/*
 * Encodes a picture in memory in the format that the target's extension names, then has the result
 * replace the target by way of a temporary file. SavePagePicture is the way in: it turns down a
 * read-only target, passes the rest to the encoder for the extension, and turns an exception into
 * a result code. A failed encoding ends before the target is written. JPEG and PNG also take
 * metadata from the source file, while GIF and BMP carry the pixels alone.
 */
#include "imaging/page_picture_writer.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImageWriter>

#include <cerrno>
#include <exception>
#include <new>
#include <optional>

#include "app/file_name_fit.h"
#include "app/manage_files.h"
#include "app/product.h"
#include "containers/signature_correction.h"
#include "imaging/gif_encoder.h"
#include "imaging/picture_metadata_copy.h"
#include "platform/file_io.h"
#include "platform/file_kind.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"

namespace folivant {
namespace {

// A negative `quality` leaves the writer at its own default. Empty when Qt cannot write the
// picture, which WriteEncoded turns into a save error.
std::optional<std::string> EncodeWithQt(const QImage& picture, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(picture)) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// JPEG and PNG carry the source's metadata; should exiv2 fail to put it in,
// the picture is written without it.
std::string WithMetadata(const std::string& encoded, const std::string& source, bool rotated) {
  std::optional<std::string> copied = CopyPictureMetadata(encoded, source, rotated);
  return copied ? std::move(*copied) : encoded;
}

int WriteEncoded(const std::optional<std::string>& bytes, const std::string& target) {
  if (!bytes) return kPictureSaveError;
  return platform::ReplaceFileThrough(target, SaveTemporaryPath(target), *bytes) ? kPictureSaved
                                                                                : kPictureSaveError;
}

// `ext` is compared as lower case without its dot. `quality` reaches the JPEG encoder only.
int SaveByExtension(const QImage& picture, const std::string& target, const std::string& source,
                    bool rotated, const std::string& ext, int quality) {
  if (ext == "jpeg" || ext == "jpg" || ext == "jpe") {
    std::optional<std::string> bytes = EncodeWithQt(picture, "jpeg", quality);
    if (bytes) bytes = WithMetadata(*bytes, source, rotated);
    return WriteEncoded(bytes, target);
  }
  if (ext == "gif") {
    // Asks about the file about to be replaced, not the source: a single picture written there
    // would cost an animation its other frames.
    if (IsAnimatedGif(target)) return kPictureTypeNotWritable;
    return WriteEncoded(EncodeGif(picture), target);
  }
  if (ext == "png") {
    std::optional<std::string> bytes = EncodeWithQt(picture, "png", -1);
    if (bytes) bytes = WithMetadata(*bytes, source, rotated);
    return WriteEncoded(bytes, target);
  }
  if (ext == "bmp") return WriteEncoded(EncodeWithQt(picture, "bmp", -1), target);
  return kPictureTypeNotWritable;
}

}  // namespace

// Any text but "0" and "2", an empty one included, gives 95.
int JpegQualityOf(const std::string& quality_line) {
  if (quality_line == "0") return 90;
  if (quality_line == "2") return 100;
  return 95;
}

std::string SaveTemporaryPath(const std::string& target) {
  static constexpr std::string_view kMark = ".fltmp";
  const std::string folder = platform::GetFolderPart(target);
  const std::string name = platform::GetFileNamePart(target);
  // The extension is the file name's own: a dot in a folder's name is none.
  const std::size_t dot = name.rfind('.');
  // Without a dot `dot` is npos, so the stem is the whole name.
  const std::string stem = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  // The target's name may already be as long as a name can be: the part
  // before the mark gives way. The same target always gets the same
  // temporary, so a save that crashed is cleaned up by the next one.
  if (extension.size() <= kFittedExtensionMaxBytes) {
    // The mark goes before the extension, so "page.jpg" becomes "page.fltmp.jpg"; ".jpg" and the
    // mark take 4 + 6 bytes from what the stem may use.
    return folder + FitFileName(stem, kFileNameMaxBytes - kMark.size() - extension.size()) + std::string(kMark) +
           extension;
  }
  // An extension too long to keep whole is cut together with the stem, and the mark comes last.
  return folder + FitFileName(stem + extension, kFileNameMaxBytes - kMark.size()) + std::string(kMark);
}

int SavePagePicture(const QImage& picture, const std::string& target, const std::string& source,
                    bool rotated, const PictureSaveSettings& settings) {
  std::string description;
  try {
    const std::string ext = LowerExtension(target);
    if (platform::IsReadOnlyFile(target)) return kPictureReadOnly;
    return SaveByExtension(picture, target, source, rotated, ext, JpegQualityOf(settings.quality_line));
  } catch (const std::bad_alloc&) {
    description = "Out of memory";
  } catch (const std::exception& e) {
    description = e.what();
  }
  // Reached only after an exception; the results returned above, errors included, show no message
  // here.
  if (!settings.saving_automatically)
    platform::ShowMessageBox(kProductName, description, platform::MsgIcon::Exclamation);
  return kPictureSaveError;
}

bool IsAnimatedGif(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  std::string bytes;
  // A file that exists but cannot be read counts as animated, so a GIF save refuses to replace it.
  if (!platform::ReadWholeFile(path, bytes)) return true;
  static constexpr char kControlBlock[] = {'\0', '\x21', '\xF9'};
  // The length is given explicitly because the marker begins with a zero byte, which would end a C
  // string at once.
  const std::string_view marker(kControlBlock, sizeof kControlBlock);
  const std::size_t first = bytes.find(marker);
  if (bytes.compare(0, 3, "GIF") != 0 || first == std::string::npos) return false;
  // One control block is a still picture; a second one after it makes the file animated.
  return bytes.find(marker, first + marker.size()) != std::string::npos;
}

}  // namespace folivant
