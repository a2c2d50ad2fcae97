#pragma once
// Bytes of small test documents: a picture of one colour, and a 7z member
// given by its bytes under any name (read from standard input, so that a
// name no file here can have still gets into the archive).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace folivant::testing {

// A `width` x `height` picture of `colour`, as the bytes of a `format` file.
inline std::string OneColourPicture(int width, int height, QRgb colour, const char* format = "PNG") {
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  page.save(&buffer, format);
  return bytes.toStdString();
}

// Adds `bytes` to the 7z archive `archive` (a path that is UTF-8) under
// `name`, with 7zz reading them from standard input. False when 7zz fails.
inline bool AddToSevenZip(const std::string& archive, const std::string& name, const std::string& bytes) {
  QProcess maker;
  maker.start("7zz", QStringList{"a", "-bso0", "-bsp0", "-si" + QString::fromStdString(name),
                                 QString::fromStdString(archive)});
  if (!maker.waitForStarted()) return false;
  maker.write(bytes.data(), static_cast<qint64>(bytes.size()));
  maker.closeWriteChannel();
  return maker.waitForFinished(60000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

}  // namespace folivant::testing
