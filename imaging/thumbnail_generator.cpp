#include "imaging/thumbnail_generator.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QString>
#include <filesystem>
#include <system_error>

#include "imaging/picture_decoder.h"

namespace folivant {
namespace {

// `picture` shrunk to fit inside `box` keeping its aspect (each side rounded,
// at least one pixel); a picture that fits already keeps its size.
QSize FitInsideBox(QSize picture, QSize box) {
  const std::int64_t w = picture.width(), h = picture.height();
  const std::int64_t bw = box.width(), bh = box.height();
  if (w <= bw && h <= bh) return picture;
  std::int64_t fw, fh;
  if (w * bh >= h * bw) {  // the width is the tighter side
    fw = bw;
    fh = (2 * h * bw + w) / (2 * w);
  } else {
    fh = bh;
    fw = (2 * w * bh + h) / (2 * h);
  }
  return QSize(static_cast<int>(std::max<std::int64_t>(fw, 1)),
               static_cast<int>(std::max<std::int64_t>(fh, 1)));
}

}  // namespace

bool cThumbnailGenerator::GetThumbnail(CMemDC& pcM) const {
  if (DesiredWidth <= 0 || DesiredHeight <= 0) return false;

  // The file must be found in its own folder, the way a folder listing
  // shows it: a bare name has no folder, and the name is compared exactly
  // (the file system's own lookup is case-sensitive).
  const std::size_t slash = FileName.rfind('/');
  if (slash == std::string::npos) return false;
  const std::string folder = slash == 0 ? "/" : FileName.substr(0, slash);
  const std::string name = FileName.substr(slash + 1);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  const std::filesystem::path file = std::filesystem::path(folder) / name;
  if (!std::filesystem::is_regular_file(file, ec)) return false;

  QFile source(QString::fromStdString(file.string()));
  if (!source.open(QIODevice::ReadOnly)) return false;
  // A JPEG is decoded from its bytes in memory: Qt hands a whole buffer to
  // the JPEG decoder at once, where from a file it passes 4 KB pieces, which
  // keeps the decoder's entropy stage (most of the work at 1/8 scale) off
  // its fast path most of the time. Other formats are read from the file,
  // whose suffix then helps to tell the format.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QImageReader reader;
  if (source.peek(3) == QByteArray("\xFF\xD8\xFF", 3)) {
    bytes = source.readAll();
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat("jpeg");
  } else {
    reader.setDevice(&source);
  }
  reader.setAutoTransform(false);
  const QSize box(DesiredWidth, DesiredHeight);
  const QSize stored = reader.size();
  QImage image;
  if (stored.isValid() && !stored.isEmpty()) {
    const QSize fitted = FitInsideBox(stored, box);
    if (fitted != stored) reader.setScaledSize(fitted);
    image = reader.read();
  } else {
    // A format that cannot tell its size before decoding: decode, then fit.
    image = reader.read();
    if (!image.isNull()) {
      const QSize fitted = FitInsideBox(image.size(), box);
      if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  if (image.isNull()) return false;
  image = ToOpaqueRgb32(std::move(image), 0xFFFFFF);
  if (image.isNull()) return false;

  CMemDC thumbnail;
  thumbnail.CreateFromPicture(image);
  if (thumbnail.hdc().isNull()) return false;
  pcM = std::move(thumbnail);
  return true;
}

}  // namespace folivant
