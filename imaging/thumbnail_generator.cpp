#include "imaging/thumbnail_generator.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/picture_decoder.h"
#include "platform/file_for_qt.h"
#include "platform/file_kind.h"
#include "platform/path_parts.h"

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

// Pictures of this many pixels and more are shrunk by AverageDown when
// their reader cannot decode them at a reduced size.
constexpr std::int64_t kLargePicturePixels = std::int64_t{4096} * 4096;

// `image` shrunk to `size` (no larger than it), each target pixel the
// average of the source pixels it covers. The source is turned to RGB32 one
// band of rows at a time, so a picture decoded in a narrower format (grey,
// indexed) is never converted whole.
QImage AverageDown(const QImage& image, QSize size) {
  const int sw = image.width(), sh = image.height();
  const int tw = size.width(), th = size.height();
  QImage out(size, QImage::Format_RGB32);
  if (out.isNull() || tw > sw || th > sh) return QImage();
  std::vector<int> column(static_cast<std::size_t>(tw) + 1);
  for (int x = 0; x <= tw; ++x) column[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * sw / tw);
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(tw) * 3);
  for (int y = 0; y < th; ++y) {
    const int y0 = static_cast<int>(std::int64_t{y} * sh / th);
    const int y1 = static_cast<int>(std::int64_t{y + 1} * sh / th);
    const QImage band = ToOpaqueRgb32(image.copy(0, y0, sw, y1 - y0), 0xFFFFFF);
    if (band.isNull()) return QImage();
    std::fill(sums.begin(), sums.end(), 0);
    for (int row = 0; row < band.height(); ++row) {
      const auto* line = reinterpret_cast<const QRgb*>(band.constScanLine(row));
      for (int x = 0; x < tw; ++x) {
        std::uint64_t r = 0, g = 0, b = 0;
        for (int sx = column[static_cast<std::size_t>(x)]; sx < column[static_cast<std::size_t>(x) + 1]; ++sx) {
          r += qRed(line[sx]);
          g += qGreen(line[sx]);
          b += qBlue(line[sx]);
        }
        std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 3];
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
      }
    }
    auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < tw; ++x) {
      const std::uint64_t n =
          static_cast<std::uint64_t>(column[static_cast<std::size_t>(x) + 1] - column[static_cast<std::size_t>(x)]) *
          static_cast<std::uint64_t>(y1 - y0);
      const std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 3];
      target[x] = qRgb(static_cast<int>((sum[0] + n / 2) / n), static_cast<int>((sum[1] + n / 2) / n),
                       static_cast<int>((sum[2] + n / 2) / n));
    }
  }
  return out;
}

}  // namespace

bool cThumbnailGenerator::GetThumbnail(CMemDC& pcM) const {
  if (DesiredWidth <= 0 || DesiredHeight <= 0) return false;

  // The file must be found in its own folder, the way a folder listing
  // shows it: a bare name has no folder, and the name is compared exactly
  // (the file system's own lookup is case-sensitive).
  const std::string folder = platform::GetFolderPart(FileName);
  const std::string name = platform::GetFileNamePart(FileName);
  if (folder.empty() || name.empty() || !platform::IsFolder(folder)) return false;
  const std::string file = folder + name;

  // Opened by the path's bytes, when it names a regular file: a name that is
  // not UTF-8 reaches this file, never one whose name reads the same as text.
  platform::FileForQt source;
  if (!source.OpenForReading(file)) return false;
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
  const bool reduces_while_decoding = reader.format() == "jpeg";
  if (stored.isValid() && !stored.isEmpty() && !reduces_while_decoding &&
      std::int64_t{stored.width()} * stored.height() >= kLargePicturePixels) {
    // Other readers asked for a smaller size decode the whole picture and
    // then scale a copy of it widened to 32 bits a pixel (four times a grey
    // picture's memory, and slow). A large one is decoded in its own format
    // and averaged down a band at a time; the full picture goes as soon as
    // the thumbnail is made. A whole picture is decoded within the limits a
    // page's decode has.
    if (std::int64_t{stored.width()} * stored.height() > kMaxDecodedPixels) return false;
    ApplyDecodeAllocationLimit();
    QImage full = reader.read();
    if (!full.isNull()) image = AverageDown(full, FitInsideBox(full.size(), box));
  } else if (stored.isValid() && !stored.isEmpty()) {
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
