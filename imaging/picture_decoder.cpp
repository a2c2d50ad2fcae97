#include "imaging/picture_decoder.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>

#include <mutex>

#include "imaging/page_memory.h"
#include "platform/file_for_qt.h"

namespace folivant {
namespace {

// True when the open file is, by its name or its first bytes, a picture type
// that none of the installed readers handles (a missing plugin), as opposed
// to a file that no reader recognises at all.
bool IsPictureTypeWithoutReader(platform::FileForQt& file) {
  static const QMimeDatabase database;
  // The type is told from the start of the file, wherever a reader left it.
  if (!file.seek(0)) return false;
  const QMimeType type = database.mimeTypeForFileNameAndData(file.fileName(), &file);
  if (!type.isValid() || !type.name().startsWith(QLatin1String("image/"))) return false;
  const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
  if (readable.contains(type.name().toLatin1())) return false;
  for (const QString& alias : type.aliases())
    if (readable.contains(alias.toLatin1())) return false;
  return true;
}

// (c * a + b * (255 - a)) / 255 rounded to the nearest; 255 is odd, so
// adding 127 before the division never meets a tie.
inline std::uint32_t Over(std::uint32_t c, std::uint32_t b, std::uint32_t a) {
  return (c * a + b * (255 - a) + 127) / 255;
}

}  // namespace

void ApplyDecodeAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kDecodeAllocationLimitMiB); });
}

QImage ToOpaqueRgb32(QImage image, QRgb background) {
  if (image.isNull()) return image;
  if (!image.hasAlphaChannel()) {
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
    return image;
  }
  if (image.format() != QImage::Format_ARGB32) image.convertTo(QImage::Format_ARGB32);
  if (image.isNull()) return image;
  const std::uint32_t br = qRed(background), bg = qGreen(background), bb = qBlue(background);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const std::uint32_t a = qAlpha(p);
      if (a == 255) continue;
      row[x] = qRgb(static_cast<int>(Over(qRed(p), br, a)), static_cast<int>(Over(qGreen(p), bg, a)),
                    static_cast<int>(Over(qBlue(p), bb, a)));
    }
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

bool IsReadablePictureFile(const std::string& path) {
  platform::FileForQt file;
  if (!file.OpenForReading(path)) return false;
  return QImageReader(&file).canRead();
}

DecodedPicture DecodePictureFile(const std::string& path, QRgb background) {
  return DecodePictureFile(path, background, QImage());
}

DecodedPicture DecodePictureFile(const std::string& path, QRgb background, QImage buffer) {
  ApplyDecodeAllocationLimit();
  DecodedPicture result;
  // The file is opened by its bytes; the reader gets the open file, whose
  // name's suffix it takes as a hint to the format before the contents, as
  // it would for a file it opened itself.
  platform::FileForQt file;
  if (!file.OpenForReading(path)) return result;

  QImageReader reader(&file);
  reader.setAutoTransform(false);
  if (!reader.canRead()) {
    if (IsPictureTypeWithoutReader(file)) result.status = PictureStatus::kNoDecoder;
    return result;
  }
  // The header's size, checked before anything is decoded. Readers that
  // cannot tell it are bounded by the allocation limit instead.
  const QSize announced = reader.size();
  if (announced.isValid() &&
      static_cast<std::int64_t>(announced.width()) * announced.height() > kMaxDecodedPixels)
    return result;

  // The reader writes into a target of the size and format it decodes to
  // and allocates one of its own otherwise. A large picture gets one of
  // page memory, so that the decoder does not wait on a page fault for
  // every 4 KiB it writes.
  QImage decoded = std::move(buffer);
  const QImage::Format format = reader.imageFormat();
  if (announced.isValid() && format != QImage::Format_Invalid && !FitsAsDecodeTarget(decoded, announced, format)) {
    decoded = QImage();
    decoded = NewPagePicture(announced, format);
  }
  if (!reader.read(&decoded)) decoded = QImage();
  if (decoded.isNull() ||
      static_cast<std::int64_t>(decoded.width()) * decoded.height() > kMaxDecodedPixels)
    return result;
  QImage image = ToOpaqueRgb32(std::move(decoded), background);
  if (image.isNull()) return result;
  result.status = PictureStatus::kLoaded;
  result.image = std::move(image);
  return result;
}

}  // namespace folivant
