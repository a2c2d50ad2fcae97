// Thumbnails by scaled decoding: the fitted size for every shape of picture
// and box, the pixels that come back, and every way of getting none.
#include "imaging/thumbnail_generator.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

using folivant::testing::TempDir;

constexpr QRgb kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// Left half red, right half blue, so a turned or mirrored result shows.
QImage Halves(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kBlue);
  QPainter(&image).fillRect(0, 0, (width + 1) / 2, height, QColor(kRed));
  return image;
}

void Save(const QImage& image, const std::string& path, int quality = 90) {
  QImageWriter writer(QString::fromStdString(path));
  writer.setQuality(quality);
  ASSERT_TRUE(writer.write(image)) << path << ": " << writer.errorString().toStdString();
}

bool Thumbnail(const std::string& file, int width, int height, CMemDC& out) {
  cThumbnailGenerator generator;
  generator.DesiredWidth = width;
  generator.DesiredHeight = height;
  generator.FileName = file;
  return generator.GetThumbnail(out);
}

bool Near(QRgb a, QRgb b, int tolerance = 40) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(ThumbnailGenerator, FitsThePictureInsideTheBoxKeepingItsAspect) {
  struct Case {
    const char* what;
    QSize picture, box, expected;
  };
  const Case cases[] = {
      {"wide into square", {600, 300}, {100, 100}, {100, 50}},
      {"tall into square", {300, 600}, {100, 100}, {50, 100}},
      {"square into wide", {400, 400}, {200, 100}, {100, 100}},
      {"square into tall", {400, 400}, {100, 200}, {100, 100}},
      {"wide into wider box", {600, 300}, {300, 100}, {200, 100}},
      {"wide into tall box", {600, 300}, {100, 300}, {100, 50}},
      {"tall into wide box", {300, 600}, {300, 100}, {50, 100}},
      {"tall into taller box", {300, 600}, {100, 300}, {100, 200}},
      {"side rounded to nearest", {1000, 333}, {300, 300}, {300, 100}},
      {"smaller than the box is not enlarged", {80, 60}, {300, 300}, {80, 60}},
      {"exactly the box", {80, 60}, {80, 60}, {80, 60}},
      {"one side fits, the other not", {80, 600}, {300, 300}, {40, 300}},
      {"one pixel", {1, 1}, {300, 300}, {1, 1}},
      {"one pixel into one pixel", {1, 1}, {1, 1}, {1, 1}},
      {"thin line keeps one pixel", {2000, 1}, {100, 100}, {100, 1}},
      {"thin column keeps one pixel", {1, 2000}, {100, 100}, {1, 100}},
      {"into a one-pixel box", {600, 300}, {1, 1}, {1, 1}},
  };
  TempDir dir;
  for (const char* format : {"png", "jpg"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format) + ": " + c.what);
      const std::string file =
          dir.File(std::to_string(c.picture.width()) + "x" + std::to_string(c.picture.height()) +
                   "." + format);
      Save(Halves(c.picture.width(), c.picture.height()), file);
      CMemDC dc;
      ASSERT_TRUE(Thumbnail(file, c.box.width(), c.box.height(), dc));
      EXPECT_EQ(QSize(dc.Width(), dc.Height()), c.expected);
      const QImage thumb = dc.Picture(0, 0, -1, -1);
      ASSERT_EQ(thumb.size(), c.expected);
      EXPECT_EQ(thumb.format(), QImage::Format_RGB32);
      if (c.expected.width() >= 20) {
        const int mid = c.expected.height() / 2;
        EXPECT_TRUE(Near(thumb.pixel(2, mid), kRed)) << std::hex << thumb.pixel(2, mid);
        EXPECT_TRUE(Near(thumb.pixel(c.expected.width() - 3, mid), kBlue))
            << std::hex << thumb.pixel(c.expected.width() - 3, mid);
      }
    }
  }
}

// With too little memory allowed for a full decode, the JPEG still gives its
// thumbnail: the decoder works at a fraction of the size.
TEST(ThumbnailGenerator, JpegIsDecodedAtAFractionOfItsSize) {
  TempDir dir;
  const std::string file = dir.File("big.jpg");
  Save(Halves(2400, 1600), file);  // 15 MB once decoded
  const int old_limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(2);
  CMemDC dc;
  const bool ok = Thumbnail(file, 300, 300, dc);
  QImage full = QImageReader(QString::fromStdString(file)).read();
  QImageReader::setAllocationLimit(old_limit);
  ASSERT_TRUE(full.isNull()) << "the limit does not stop a full decode";
  ASSERT_TRUE(ok);
  EXPECT_EQ(dc.hdc().size(), QSize(300, 200));
}

// A "<field>: <n> kB" line of this process's status, in KiB.
long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// A large picture whose reader decodes it whole (a grey PNG) is not widened
// to 32 bits a pixel to be shrunk: the process's peak memory grows by about
// the grey picture, not by four times it, and the memory goes back once the
// thumbnail is made. The thumbnail averages the pixels it covers.
TEST(ThumbnailGenerator, LargeGreyPngIsShrunkWithoutAWidenedCopy) {
  TempDir dir;
  const std::string file = dir.File("huge.png");
  constexpr int kSide = 8192;
  constexpr long kGreyKib = long{kSide} * kSide / 1024;
  {
    QImage grey(kSide, kSide, QImage::Format_Grayscale8);
    grey.fill(40);
    for (int y = 0; y < kSide; ++y) std::memset(grey.scanLine(y) + kSide / 2, 200, kSide / 2);
    Save(grey, file, 50);
  }
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  if (!clear) GTEST_SKIP() << "the peak memory cannot be reset here";
  const long before = StatusKib("VmRSS");
  CMemDC dc;
  ASSERT_TRUE(Thumbnail(file, 200, 200, dc));
  const long peak = StatusKib("VmHWM");
  const long after = StatusKib("VmRSS");
  // The address sanitizer's allocator holds freed blocks in quarantine and
  // pads every block, so the figures mean nothing there; the pixels still do.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peak - before, 2 * kGreyKib) << "the peak grew by " << (peak - before) / 1024 << " MiB";
  EXPECT_LT(after - before, kGreyKib / 4) << "the decoded picture is let go";
#else
  (void)peak;
  (void)after;
#endif
  const QImage thumbnail = dc.Picture(0, 0, -1, -1);
  ASSERT_EQ(thumbnail.size(), QSize(200, 200));
  EXPECT_EQ(thumbnail.format(), QImage::Format_RGB32);
  EXPECT_EQ(thumbnail.pixel(10, 100), qRgb(40, 40, 40));
  EXPECT_EQ(thumbnail.pixel(190, 100), qRgb(200, 200, 200));
  EXPECT_EQ(thumbnail.pixel(99, 100), qRgb(40, 40, 40));
  EXPECT_EQ(thumbnail.pixel(100, 100), qRgb(200, 200, 200));
}

TEST(ThumbnailGenerator, TransparencyLiesOnWhite) {
  TempDir dir;
  QImage picture(400, 200, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter(&picture).fillRect(0, 0, 200, 200, QColor(kRed));
  const std::string file = dir.File("clear.png");
  Save(picture, file);
  CMemDC dc;
  ASSERT_TRUE(Thumbnail(file, 100, 100, dc));
  const QImage thumb = dc.Picture(0, 0, -1, -1);
  ASSERT_EQ(thumb.size(), QSize(100, 50));
  EXPECT_EQ(thumb.pixel(90, 25), 0xFFFFFFFFu);
  EXPECT_TRUE(Near(thumb.pixel(10, 25), kRed, 2));
}

TEST(ThumbnailGenerator, GreyJpegBecomesRgb) {
  TempDir dir;
  QImage grey(300, 300, QImage::Format_Grayscale8);
  grey.fill(100);
  const std::string file = dir.File("grey.jpg");
  Save(grey, file);
  CMemDC dc;
  ASSERT_TRUE(Thumbnail(file, 50, 50, dc));
  EXPECT_EQ(dc.hdc().format(), QImage::Format_RGB32);
  EXPECT_TRUE(Near(dc.hdc().pixel(25, 25), qRgb(100, 100, 100), 3));
}

// The stored orientation is kept; turning by EXIF is the caller's job.
TEST(ThumbnailGenerator, IgnoresTheExifTurn) {
  TempDir dir;
  const std::string file = dir.File("turned.jpg");
  Save(Halves(400, 200), file);
  // An EXIF block right after the start marker: big-endian TIFF header, one
  // entry, orientation (274) = 6, a quarter turn clockwise.
  static const char kExif[] =
      "\xFF\xE1\x00\x22" "Exif\0\0" "MM\x00\x2A\x00\x00\x00\x08"
      "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00" "\x00\x00\x00\x00";
  std::string bytes = folivant::testing::ReadBytes(file);
  bytes.insert(2, kExif, sizeof kExif - 1);
  folivant::testing::WriteBytes(file, bytes);
  ASSERT_EQ(QImageReader(QString::fromStdString(file)).transformation(),
            QImageIOHandler::TransformationRotate90);
  CMemDC dc;
  ASSERT_TRUE(Thumbnail(file, 100, 100, dc));
  ASSERT_EQ(dc.hdc().size(), QSize(100, 50));
  EXPECT_TRUE(Near(dc.hdc().pixel(5, 25), kRed));
  EXPECT_TRUE(Near(dc.hdc().pixel(95, 25), kBlue));
}

// The content decides, whatever the suffix says.
TEST(ThumbnailGenerator, ReadsPicturesUnderAWrongSuffix) {
  TempDir dir;
  const struct {
    const char* name;
    const char* format;
  } cases[] = {{"jpeg.png", "jpg"}, {"png.jpg", "png"}, {"jpeg.bin", "jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Halves(400, 200).save(QString::fromStdString(dir.File(c.name)), c.format));
    CMemDC dc;
    ASSERT_TRUE(Thumbnail(dir.File(c.name), 100, 100, dc));
    EXPECT_EQ(dc.hdc().size(), QSize(100, 50));
    EXPECT_TRUE(Near(dc.hdc().pixel(5, 25), kRed));
  }
}

// A file name is bytes: a name that is not UTF-8, or a file in a folder so
// named, gives the thumbnail of that very file, never of the file beside it
// whose name is the UTF-8 of U+FFFD (what the byte reads as in text).
TEST(ThumbnailGenerator, ReadsTheFileNamedByItsExactBytes) {
  TempDir dir;
  const std::string folder = dir.File("\x83\x79\x81\x5B\x83\x57");
  std::filesystem::create_directory(folder);
  const struct {
    std::string file;
    const char* format;
    QRgb colour;
  } cases[] = {
      {dir.File("caf\xE9.jpg"), "jpg", kRed},
      {dir.File("caf\xEF\xBF\xBD.jpg"), "jpg", 0xFF00FF00u},
      {dir.File("caf\xE9.png"), "png", kBlue},
      {dir.File("caf\xEF\xBF\xBD.png"), "png", 0xFF808080u},
      {folder + "/p1.png", "png", 0xFFFFFF00u},
  };
  for (const auto& c : cases) {
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(c.colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, c.format));
    folivant::testing::WriteBytes(c.file, bytes.toStdString());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CMemDC dc;
    ASSERT_TRUE(Thumbnail(c.file, 100, 100, dc));
    EXPECT_EQ(dc.hdc().size(), QSize(100, 50));
    EXPECT_TRUE(Near(dc.hdc().pixel(50, 25), c.colour, 8));
  }
}

// No thumbnail: False, the caller's memory surface untouched.
TEST(ThumbnailGenerator, GivesNoneWithoutTouchingTheOutput) {
  TempDir dir;
  Save(Halves(100, 100), dir.File("page.png"));
  std::filesystem::create_directory(dir.File("folder.png"));
  const std::string png = folivant::testing::ReadBytes(dir.File("page.png"));
  folivant::testing::WriteBytes(dir.File("cut.png"), png.substr(0, 40));
  folivant::testing::WriteBytes(dir.File("noise.jpg"), std::string(5000, '\x5A'));
  folivant::testing::WriteBytes(dir.File("empty.jpg"), "");
  folivant::testing::WriteBytes(dir.File("notes.txt"), "Page 1\nPage 2\n");

  struct Case {
    const char* what;
    std::string file;
    int width, height;
  };
  const Case cases[] = {
      {"missing file", dir.File("absent.png"), 100, 100},
      {"missing folder", dir.File("absent/page.png"), 100, 100},
      {"name in another letter case", dir.File("Page.png"), 100, 100},
      {"folder instead of a file", dir.File("folder.png"), 100, 100},
      {"folder path only", dir.path() + "/", 100, 100},
      {"cut picture", dir.File("cut.png"), 100, 100},
      {"noise", dir.File("noise.jpg"), 100, 100},
      {"empty file", dir.File("empty.jpg"), 100, 100},
      {"not a picture", dir.File("notes.txt"), 100, 100},
      {"zero width", dir.File("page.png"), 0, 100},
      {"zero height", dir.File("page.png"), 100, 0},
      {"negative box", dir.File("page.png"), -100, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemDC dc;
    dc.CreateFromPicture(Halves(20, 10));
    EXPECT_FALSE(Thumbnail(c.file, c.width, c.height, dc));
    EXPECT_EQ(dc.hdc(), Halves(20, 10));
  }
  CMemDC dc;
  EXPECT_TRUE(Thumbnail(dir.File("page.png"), 100, 100, dc));
}

// A name without any folder part is not looked up in the current folder.
TEST(ThumbnailGenerator, BareNameHasNoFolder) {
  TempDir dir;
  Save(Halves(100, 100), dir.File("page.png"));
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
  CMemDC bare, dotted;
  const bool bare_ok = Thumbnail("page.png", 50, 50, bare);
  const bool dotted_ok = Thumbnail("./page.png", 50, 50, dotted);
  QDir::setCurrent(previous);
  EXPECT_FALSE(bare_ok);
  EXPECT_TRUE(dotted_ok);
  EXPECT_EQ(dotted.hdc().size(), QSize(50, 50));
}

}  // namespace
}  // namespace folivant
