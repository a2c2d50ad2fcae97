// The JPEG decode through libjpeg directly: for every file it either
// refuses, or gives exactly the picture of the normal decode (pixels, format,
// size, density, and no text or colour space that the normal decode would
// carry and it would not).
#include "imaging/plain_jpeg_decode.h"

#include <QColorSpace>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/picture_decoder.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

QString Q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kWidth = 97;
constexpr int kHeight = 61;

// Smooth gradients with a fixed pseudo-random speckle: every block has
// detail, and the picture is the same on every run.
QImage SamplePicture() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::uint32_t state = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1103515245u + 12345u;
      const int speckle = static_cast<int>((state >> 16) & 63);
      image.setPixel(x, y, qRgb((x * 5 + speckle) & 255, (y * 4 + x) & 255, (x * y + speckle * 3) & 255));
    }
  return image;
}

std::string Ppm(const QImage& image) {
  std::string ppm = "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      ppm += {static_cast<char>(qRed(p)), static_cast<char>(qGreen(p)), static_cast<char>(qBlue(p))};
    }
  return ppm;
}

std::string QtJpeg(const TempDir& dir, const QImage& image, int quality) {
  const std::string path = dir.File("qt-" + std::to_string(quality) + ".jpg");
  QImageWriter writer(Q(path), "jpeg");
  writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return ReadBytes(path);
}

// A segment FF <marker> with its length and `data`.
std::string Segment(unsigned char marker, const std::string& data) {
  const std::size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         data;
}

// The file with `segment` put right after its SOI.
std::string AfterSoi(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// The file with its JFIF density (units, x, y) replaced; Qt writes its JFIF
// block first.
std::string WithDensity(std::string jpeg, int units, int x, int y) {
  EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
  jpeg[13] = static_cast<char>(units);
  jpeg[14] = static_cast<char>(x >> 8);
  jpeg[15] = static_cast<char>(x & 0xFF);
  jpeg[16] = static_cast<char>(y >> 8);
  jpeg[17] = static_cast<char>(y & 0xFF);
  return jpeg;
}

// The offset of the first FF <marker> segment header (markers are walked by
// their lengths up to the scan).
std::size_t FindSegment(const std::string& jpeg, unsigned char marker) {
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto code = static_cast<unsigned char>(jpeg[at + 1]);
    if (code == marker) return at;
    if (code == 0xDA) break;
    at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8) + static_cast<unsigned char>(jpeg[at + 3]);
  }
  ADD_FAILURE() << "no marker " << int{marker};
  return 0;
}

// An Exif block whose only entry is the orientation `value`.
std::string ExifOrientation(int value) {
  std::string tiff("II*\0\x08\0\0\0\x01\0", 10);
  tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8);
  tiff += {static_cast<char>(value), 0, 0, 0};
  tiff += std::string(4, '\0');
  return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// Runs cjpeg with `args` on `ppm`; empty when cjpeg is missing.
std::string Cjpeg(const TempDir& dir, const std::string& ppm, const QStringList& args) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
  if (program.isEmpty()) return {};
  const std::string out = dir.File("cjpeg-out.jpg");
  QProcess process;
  process.setStandardOutputFile(Q(out));
  process.start(program, args + QStringList{Q(ppm)});
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << args.join(' ').toStdString();
  return ReadBytes(out);
}

struct Case {
  std::string name;
  std::function<std::string()> bytes;  // the file's contents; empty from cjpeg when it is missing
  bool decoded;                         // whether the plain decode must accept it
  int density_in_file = -1;             // 0 or 1 when it matters
  bool needs_cjpeg = false;
};

void ExpectSamePicture(const QImage& plain, const QImage& normal) {
  ASSERT_EQ(plain.size(), normal.size());
  ASSERT_EQ(plain.format(), QImage::Format_RGB32);
  ASSERT_EQ(normal.format(), QImage::Format_RGB32);
  for (int y = 0; y < plain.height(); ++y)
    ASSERT_EQ(std::memcmp(plain.constScanLine(y), normal.constScanLine(y),
                          static_cast<std::size_t>(plain.width()) * 4),
              0)
        << "line " << y;
  EXPECT_EQ(plain.dotsPerMeterX(), normal.dotsPerMeterX());
  EXPECT_EQ(plain.dotsPerMeterY(), normal.dotsPerMeterY());
  EXPECT_EQ(plain.textKeys(), normal.textKeys());
  EXPECT_EQ(plain.colorSpace(), normal.colorSpace());
}

TEST(PlainJpegDecode, GivesTheNormalDecodesPictureOrRefuses) {
  const TempDir dir;
  const QImage picture = SamplePicture();
  const std::string ppm = dir.File("sample.ppm");
  WriteBytes(ppm, Ppm(picture));
  const std::string q75 = QtJpeg(dir, picture, 75);
  const auto cjpeg = [&](QStringList args) { return [&dir, &ppm, args] { return Cjpeg(dir, ppm, args); }; };
  const auto fixed = [](std::string bytes) { return [bytes] { return bytes; }; };
  QImage with_profile = picture;
  with_profile.setColorSpace(QColorSpace::SRgb);

  const std::vector<Case> cases = {
      {"qt quality 10", [&] { return QtJpeg(dir, picture, 10); }, true},
      {"qt quality 50", [&] { return QtJpeg(dir, picture, 50); }, true},
      {"qt quality 75", fixed(q75), true, 1},
      {"qt quality 95", [&] { return QtJpeg(dir, picture, 95); }, true},
      {"qt quality 100", [&] { return QtJpeg(dir, picture, 100); }, true},
      {"cjpeg baseline", cjpeg({}), true, 0, true},
      {"cjpeg progressive", cjpeg({"-progressive"}), true, 0, true},
      {"cjpeg sample 1x1", cjpeg({"-sample", "1x1"}), true, 0, true},
      {"cjpeg sample 2x2", cjpeg({"-sample", "2x2"}), true, 0, true},
      {"cjpeg sample 2x1", cjpeg({"-sample", "2x1"}), true, 0, true},
      {"cjpeg restart 1", cjpeg({"-restart", "1"}), true, 0, true},
      {"cjpeg optimize", cjpeg({"-optimize"}), true, 0, true},
      {"cjpeg rgb", cjpeg({"-rgb"}), true, 0, true},
      {"density units 0", fixed(WithDensity(q75, 0, 72, 300)), true, 0},
      {"density units 1", fixed(WithDensity(q75, 1, 72, 300)), true, 1},
      // 96 dpi truncates to 3779; 127 and 254 dpi are whole numbers of dots per metre.
      {"density units 1 truncated", fixed(WithDensity(q75, 1, 96, 65535)), true, 1},
      {"density units 1 exact", fixed(WithDensity(q75, 1, 127, 254)), true, 1},
      {"density units 2", fixed(WithDensity(q75, 2, 28, 655)), true, 1},
      {"density units 3", fixed(WithDensity(q75, 3, 72, 72)), true, 0},
      {"density zero", fixed(WithDensity(q75, 1, 0, 0)), true, 0},
      {"density on one axis", fixed(WithDensity(q75, 1, 0, 72)), false},
      {"exif orientation not applied", fixed(AfterSoi(q75, ExifOrientation(6))), true},
      {"comment", fixed(AfterSoi(q75, Segment(0xFE, "a page"))), false},
      {"empty comment", fixed(AfterSoi(q75, Segment(0xFE, ""))), false},
      {"colour profile", [&] {
         const std::string path = dir.File("profile.jpg");
         EXPECT_TRUE(QImageWriter(Q(path), "jpeg").write(with_profile));
         return ReadBytes(path);
       }, false},
      {"greyscale", cjpeg({"-grayscale"}), false, -1, true},
      {"cut in the scan", fixed(q75.substr(0, FindSegment(q75, 0xDA) + (q75.size() - FindSegment(q75, 0xDA)) / 2)), false},
      {"garbage after SOI", fixed(q75.substr(0, 2) + std::string("\x00\x11\x22", 3) + q75.substr(2)), false},
      {"too many pixels", [&] {
         // 20000 x 20000 announced by the frame header; the data stays that of the small picture.
         std::string big = q75;
         const std::size_t sof = FindSegment(big, 0xC0);
         big[sof + 5] = big[sof + 7] = static_cast<char>(20000 >> 8);
         big[sof + 6] = big[sof + 8] = static_cast<char>(20000 & 0xFF);
         return big;
       }, false},
      {"png", [&] {
         const std::string path = dir.File("page.png");
         EXPECT_TRUE(QImageWriter(Q(path), "png").write(picture));
         return ReadBytes(path);
       }, false},
      {"empty file", fixed(""), false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.bytes();
    if (c.needs_cjpeg && bytes.empty()) {
      std::printf("[  SKIPPED ] %s: cjpeg (libjpeg-turbo-progs) is not installed\n", c.name.c_str());
      continue;
    }
    // A name the normal decode does not take for a JPEG's: both go by the contents.
    const std::string path = dir.File("case.png");
    WriteBytes(path, bytes);
    std::optional<PlainJpegPicture> decoded = DecodePlainJpeg(path);
    EXPECT_EQ(decoded.has_value(), c.decoded);
    if (!decoded) continue;
    if (c.density_in_file >= 0) {
      EXPECT_EQ(decoded->dots_per_metre_x != 0, c.density_in_file == 1);
    }
    const QImage plain = TakeAsImage(*decoded);
    EXPECT_EQ(decoded->bits, nullptr);
    const DecodedPicture normal = DecodePictureFile(path, 0xFFFFFF);
    ASSERT_EQ(normal.status, PictureStatus::kLoaded);
    ExpectSamePicture(plain, normal.image);
    EXPECT_EQ(plain.size(), QSize(kWidth, kHeight));
  }
}

TEST(PlainJpegDecode, RefusesWhatIsNoRegularFile) {
  const TempDir dir;
  EXPECT_FALSE(DecodePlainJpeg(dir.File("missing.jpg")).has_value());
  QDir().mkpath(Q(dir.File("folder.jpg")));
  EXPECT_FALSE(DecodePlainJpeg(dir.File("folder.jpg")).has_value());
}

// The image owns the decoded memory: it is written in place, copied on a
// write to a shared copy, and freed with the last copy (the sanitizer build
// sees a leak or a double free).
TEST(PlainJpegDecode, TheImageTakesTheMemoryOver) {
  const TempDir dir;
  const std::string path = dir.File("page.jpg");
  WriteBytes(path, QtJpeg(dir, SamplePicture(), 90));
  std::optional<PlainJpegPicture> decoded = DecodePlainJpeg(path);
  ASSERT_TRUE(decoded.has_value());
  const unsigned char* memory = decoded->bits.get();
  QImage image = TakeAsImage(*decoded);
  EXPECT_TRUE(TakeAsImage(*decoded).isNull()) << "taken once";
  EXPECT_EQ(image.constBits(), memory);
  image.setPixel(0, 0, qRgb(1, 2, 3));
  EXPECT_EQ(image.constBits(), memory) << "written in place";
  const QImage shared = image;
  image.setPixel(1, 0, qRgb(4, 5, 6));
  EXPECT_NE(image.constBits(), memory);
  EXPECT_EQ(shared.pixel(0, 0), qRgb(1, 2, 3));
  EXPECT_NE(shared.pixel(1, 0), qRgb(4, 5, 6));
}

}  // namespace
}  // namespace folivant
