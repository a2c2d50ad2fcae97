// Decoding picture files at their natural size onto white: the formats
// through Qt's readers and plugins, the failure kinds, and the size limit
// against decompression bombs.
#include "imaging/picture_decoder.h"

#include <QCoreApplication>
#include <sys/stat.h>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/imaging/page_load_fixtures.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using testing::TempDir;

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Write(const QImage& image, const std::string& path, const char* format, int quality = -1) {
  QImageWriter writer(Q(path), format);
  if (quality >= 0) writer.setQuality(quality);
  ASSERT_TRUE(writer.write(image)) << path << ": " << writer.errorString().toStdString();
}

void AppendBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  AppendBigEndian(png, static_cast<std::uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A greyscale PNG of the given size whose IDAT holds `rows` rows of zeros
// (all of them when rows == height), compressed in slices so that making it
// needs little memory.
std::string ZeroGreyPng(std::uint32_t width, std::uint32_t height, int bit_depth,
                        std::uint32_t rows) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header += std::string{static_cast<char>(bit_depth), 0, 0, 0, 0};
  AppendChunk(png, "IHDR", header);

  const std::size_t row_bytes = 1 + (static_cast<std::size_t>(width) * bit_depth + 7) / 8;
  const std::vector<unsigned char> zeros(row_bytes, 0);
  std::string idat;
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::vector<unsigned char> out(1 << 16);
  for (std::uint32_t r = 0; r <= rows; ++r) {
    const bool last = r == rows;
    z.next_in = const_cast<unsigned char*>(zeros.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row_bytes);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  AppendChunk(png, "IDAT", idat);
  AppendChunk(png, "IEND", "");
  return png;
}

// A 2 x 2 GIF with the palette red, green, blue, black, black being the
// transparent index. Every code is a 3-bit literal: a clear code before
// each pair of pixels keeps the code table from growing.
std::string TransparentGif() {
  std::string gif = "GIF89a";
  gif += std::string("\x02\x00\x02\x00\xF1\x00\x00", 7);  // 2x2, global table of 4
  gif += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12);
  gif += std::string("\x21\xF9\x04\x01\x00\x00\x03\x00", 8);  // transparent index 3
  gif += std::string("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
  const int codes[] = {4, 0, 1, 4, 2, 3, 5};  // clear, 0, 1, clear, 2, 3, end
  std::string data;
  std::uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits |= static_cast<std::uint32_t>(code) << count;
    count += 3;
    while (count >= 8) {
      data.push_back(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) data.push_back(static_cast<char>(bits & 0xFF));
  gif.push_back(2);  // LZW minimum code size
  gif.push_back(static_cast<char>(data.size()));
  gif += data;
  gif.push_back(0);
  gif += ";";
  return gif;
}

// A 2 x 1 uncompressed RGB TIFF, written byte by byte so that making it
// needs no image plugin: pixels (10, 20, 30) and (200, 150, 100).
std::string SmallTiff() {
  std::string t("II*\0\x08\0\0\0", 8);
  auto le16 = [&](std::uint32_t v) { t.push_back(static_cast<char>(v)); t.push_back(static_cast<char>(v >> 8)); };
  auto le32 = [&](std::uint32_t v) { le16(v & 0xFFFF); le16(v >> 16); };
  auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
    le16(tag); le16(type); le16(count & 0xFFFF); le16(count >> 16);
    if (type == 3 && count == 1) { le16(value); le16(0); } else { le32(value); }
  };
  constexpr std::uint32_t kEntries = 9, kBits = 8 + 2 + kEntries * 12 + 4, kData = kBits + 6;
  le16(kEntries);
  entry(256, 3, 1, 2);        // width
  entry(257, 3, 1, 1);        // height
  entry(258, 3, 3, kBits);    // bits per sample 8, 8, 8
  entry(259, 3, 1, 1);        // no compression
  entry(262, 3, 1, 2);        // RGB
  entry(273, 4, 1, kData);    // strip offset
  entry(277, 3, 1, 3);        // samples per pixel
  entry(278, 3, 1, 1);        // rows per strip
  entry(279, 4, 1, 6);        // strip bytes
  le32(0);
  le16(8); le16(8); le16(8);
  t += std::string("\x0A\x14\x1E\xC8\x96\x64", 6);
  return t;
}

// Pixels with several alpha values and what they give on white.
QImage AlphaPicture() {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 100, 200, 100));
  image.setPixel(1, 0, qRgba(255, 0, 0, 128));
  image.setPixel(2, 0, qRgba(10, 20, 30, 0));
  image.setPixel(3, 0, qRgba(10, 20, 30, 255));
  return image;
}
const QRgb kAlphaOnWhite[] = {qRgb(155, 194, 233), qRgb(255, 127, 127), qRgb(255, 255, 255),
                              qRgb(10, 20, 30)};

// Flat 8 x 8 blocks, which lossy coders keep nearly exact in their middle.
QImage Blocks() {
  QImage image(16, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 8 ? qRgb(200, 40, 40) : qRgb(30, 60, 220));
  return image;
}

struct Probe {
  int x, y;
  QRgb expected;
};

struct DecodeCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* file_name;
  QSize size;
  std::vector<Probe> probes;
  int tolerance;
};

void ExpectNear(QRgb actual, QRgb expected, int tolerance, const std::string& where) {
  EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), tolerance) << where;
  EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), tolerance) << where;
  EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), tolerance) << where;
}

TEST(DecodePictureFile, DecodesEveryFormatAtNaturalSizeOnWhite) {
  const std::vector<Probe> alpha_probes = {{0, 0, kAlphaOnWhite[0]}, {1, 0, kAlphaOnWhite[1]},
                                           {2, 0, kAlphaOnWhite[2]}, {3, 0, kAlphaOnWhite[3]}};
  const std::vector<Probe> block_probes = {{3, 4, qRgb(200, 40, 40)}, {12, 4, qRgb(30, 60, 220)}};
  const std::vector<DecodeCase> cases = {
      {"png with alpha", [](auto& p) { Write(AlphaPicture(), p, "png"); }, "a.png", {4, 1},
       alpha_probes, 0},
      {"tif with alpha", [](auto& p) { Write(AlphaPicture(), p, "tif"); }, "a.tif", {4, 1},
       alpha_probes, 0},
      {"tif by hand", [](auto& p) { testing::WriteBytes(p, SmallTiff()); }, "h.tif", {2, 1},
       {{0, 0, qRgb(10, 20, 30)}, {1, 0, qRgb(200, 150, 100)}}, 0},
      {"webp lossless with alpha", [](auto& p) { Write(AlphaPicture(), p, "webp", 100); }, "a.webp",
       {4, 1}, alpha_probes, 0},
      {"bmp", [](auto& p) { Write(Blocks(), p, "bmp"); }, "b.bmp", {16, 8}, block_probes, 0},
      {"jpeg", [](auto& p) { Write(Blocks(), p, "jpg", 95); }, "b.jpg", {16, 8}, block_probes, 6},
      {"webp lossy", [](auto& p) { Write(Blocks(), p, "webp", 90); }, "b.webp", {16, 8},
       block_probes, 8},
      {"gif with transparent index", [](auto& p) { testing::WriteBytes(p, TransparentGif()); },
       "t.gif", {2, 2},
       {{0, 0, qRgb(255, 0, 0)}, {1, 0, qRgb(0, 255, 0)}, {0, 1, qRgb(0, 0, 255)},
        {1, 1, qRgb(255, 255, 255)}},
       0},
      // Named wrongly: the contents decide.
      {"png named jpg", [](auto& p) { Write(AlphaPicture(), p, "png"); }, "png.jpg", {4, 1},
       alpha_probes, 0},
  };
  TempDir dir;
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.file_name);
    c.make(path);
    const DecodedPicture decoded = DecodePictureFile(path);
    ASSERT_EQ(decoded.status, PictureStatus::kLoaded);
    EXPECT_EQ(decoded.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(decoded.image.size(), c.size);
    for (const Probe& p : c.probes)
      ExpectNear(decoded.image.pixel(p.x, p.y), p.expected, c.tolerance,
                 "at " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
}

TEST(DecodePictureFile, ComposesAlphaOntoTheGivenBackground) {
  TempDir dir;
  Write(AlphaPicture(), dir.File("a.png"), "png");
  const DecodedPicture decoded = DecodePictureFile(dir.File("a.png"), qRgb(0, 0, 0));
  ASSERT_EQ(decoded.status, PictureStatus::kLoaded);
  EXPECT_EQ(decoded.image.pixel(0, 0), qRgb(0, 39, 78));   // (c * a) / 255 rounded
  EXPECT_EQ(decoded.image.pixel(2, 0), qRgb(0, 0, 0));     // fully transparent
  EXPECT_EQ(decoded.image.pixel(3, 0), qRgb(10, 20, 30));  // opaque
}

// The EXIF orientation is page loading's business: the decoder keeps the
// stored pixel order of a JPEG whose EXIF says "turn a quarter clockwise".
TEST(DecodePictureFile, LeavesTheExifTurnAlone) {
  TempDir dir;
  Write(Blocks(), dir.File("plain.jpg"), "jpg", 95);
  const std::string plain = testing::ReadBytes(dir.File("plain.jpg"));
  // APP1 "Exif": a little-endian TIFF header and one IFD entry, orientation 6.
  const std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
  std::string app1("\xFF\xE1", 2);
  app1.push_back(static_cast<char>((exif.size() + 2) >> 8));
  app1.push_back(static_cast<char>((exif.size() + 2) & 0xFF));
  testing::WriteBytes(dir.File("turned.jpg"), plain.substr(0, 2) + app1 + exif + plain.substr(2));
  const DecodedPicture decoded = DecodePictureFile(dir.File("turned.jpg"));
  ASSERT_EQ(decoded.status, PictureStatus::kLoaded);
  EXPECT_EQ(decoded.image.size(), QSize(16, 8));
  ExpectNear(decoded.image.pixel(3, 4), qRgb(200, 40, 40), 6, "left block");
}

TEST(DecodePictureFile, TellsUnreadableFilesFromPictureTypesWithoutDecoder) {
  TempDir dir;
  QImage noise(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noise.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x ^ y) * 13 % 256));
  Write(noise, dir.File("whole.png"), "png");
  Write(noise, dir.File("whole.tif"), "tif");
  const std::string png = testing::ReadBytes(dir.File("whole.png"));
  const std::string tif = testing::ReadBytes(dir.File("whole.tif"));
  std::string bad_crc = png;
  bad_crc[20] ^= 0x40;  // inside IHDR: its CRC no longer matches

  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file at all
    PictureStatus expected;
  };
  const std::vector<Case> cases = {
      {"missing.png", std::nullopt, PictureStatus::kInvalid},
      {"cut.png", png.substr(0, png.size() / 2), PictureStatus::kInvalid},
      {"cut.tif", tif.substr(0, tif.size() / 2), PictureStatus::kInvalid},
      {"badcrc.png", bad_crc, PictureStatus::kInvalid},
      {"text.png", "not a picture at all", PictureStatus::kInvalid},
      {"text.jpg", "not a picture at all", PictureStatus::kInvalid},
      {"empty.gif", std::string(), PictureStatus::kInvalid},
      {"noise.dat", std::string(300, '\x5A'), PictureStatus::kInvalid},
      // A picture type with no reader among Qt's and the installed plugins.
      {"layers.psd", std::string("8BPS\0\x01", 6) + std::string(40, '\0'), PictureStatus::kNoDecoder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes) testing::WriteBytes(dir.File(c.name), *c.bytes);
    const DecodedPicture decoded = DecodePictureFile(dir.File(c.name));
    EXPECT_EQ(decoded.status, c.expected);
    EXPECT_TRUE(decoded.image.isNull());
  }
}

// An uncompressed 24-bit TGA of one colour, rows from the top. TGA has no
// mark of its own at its start: content alone takes it for another format,
// and the name's suffix tells it.
std::string OneColourTga(int width, int height, QRgb colour) {
  std::string tga(18, '\0');
  tga[2] = 2;  // true colour, uncompressed
  tga[12] = static_cast<char>(width & 0xFF);
  tga[13] = static_cast<char>(width >> 8);
  tga[14] = static_cast<char>(height & 0xFF);
  tga[15] = static_cast<char>(height >> 8);
  tga[16] = 24;
  tga[17] = 0x20;  // the first row is the top one
  for (int i = 0; i < width * height; ++i) {
    tga.push_back(static_cast<char>(qBlue(colour)));
    tga.push_back(static_cast<char>(qGreen(colour)));
    tga.push_back(static_cast<char>(qRed(colour)));
  }
  // The TrueVision 2.0 footer, without which Qt's reader declines the file.
  tga += std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0');
  return tga;
}

// A file name is bytes: names that are not UTF-8 (Latin-1, Shift-JIS) and
// a folder so named decode the file they name. Beside "caf\xE9" lies
// "caf\xEF\xBF\xBD", whose bytes are the UTF-8 of U+FFFD, the character the
// first name's byte reads as in text: each decodes its own colour.
TEST(DecodePictureFile, DecodesTheFileNamedByItsExactBytes) {
  TempDir dir;
  const std::string latin_folder = dir.File("Fotograf\xED" "as");
  ASSERT_EQ(::mkdir(latin_folder.c_str(), 0700), 0);
  const QImage red = testing::PictureOf(4, 3, std::vector<std::uint32_t>(12, 0xFF0000));
  const QImage green = testing::PictureOf(4, 3, std::vector<std::uint32_t>(12, 0x00FF00));
  const QImage blue = testing::PictureOf(4, 3, std::vector<std::uint32_t>(12, 0x0000FF));
  const QImage grey = testing::PictureOf(4, 3, std::vector<std::uint32_t>(12, 0x808080));
  struct Case {
    const char* what;
    std::string path;
    std::string bytes;
    QRgb colour;
  };
  const std::vector<Case> cases = {
      {"Latin-1 name", dir.File("caf\xE9.png"), testing::Encoded(red, "png"), qRgb(255, 0, 0)},
      {"a name of U+FFFD itself", dir.File("caf\xEF\xBF\xBD.png"), testing::Encoded(green, "png"),
       qRgb(0, 255, 0)},
      {"Shift-JIS name", dir.File("\x83\x79\x81\x5B\x83\x57.jpg"), testing::Encoded(blue, "jpg"), qRgb(0, 0, 255)},
      {"in a Latin-1 folder", latin_folder + "/p1.jpg", testing::Encoded(grey, "jpg"), qRgb(128, 128, 128)},
      // The suffix of a name that is not UTF-8 still hints at the format.
      {"told by its suffix", dir.File("caf\xE9.tga"), OneColourTga(4, 3, qRgb(10, 200, 90)), qRgb(10, 200, 90)},
  };
  for (const Case& c : cases) testing::WriteBytes(c.path, c.bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(IsReadablePictureFile(c.path));
    const DecodedPicture decoded = DecodePictureFile(c.path);
    ASSERT_EQ(decoded.status, PictureStatus::kLoaded);
    EXPECT_EQ(decoded.image.size(), QSize(4, 3));
    ExpectNear(decoded.image.pixel(1, 1), c.colour, 6, "the middle");
  }

  // A name that is not there does not fall back on one that reads alike,
  // and a picture type without a reader is told by a name in any bytes.
  EXPECT_EQ(DecodePictureFile(dir.File("caf\xE8.png")).status, PictureStatus::kInvalid);
  EXPECT_FALSE(IsReadablePictureFile(dir.File("caf\xE8.png")));
  testing::WriteBytes(dir.File("capa\xE9.psd"), std::string("8BPS\0\x01", 6) + std::string(40, '\0'));
  EXPECT_EQ(DecodePictureFile(dir.File("capa\xE9.psd")).status, PictureStatus::kNoDecoder);
  EXPECT_FALSE(IsReadablePictureFile(dir.File("capa\xE9.psd")));
  EXPECT_FALSE(IsReadablePictureFile(latin_folder));
}

// Without the image-format plugins (the program's library folders empty) a
// tif or jpeg page has no decoder, which is not the same as being corrupt;
// png is built into Qt and still loads. Run in a child process: Qt keeps
// the plugins it has once found, so the folders must be emptied before the
// first picture is touched.
TEST(DecodePictureFileDeathTest, WithoutPluginsTifAndJpegHaveNoDecoder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TempDir dir;
        QCoreApplication::setLibraryPaths({Q(dir.path())});
        testing::WriteBytes(dir.File("page.tif"), SmallTiff());
        testing::WriteBytes(dir.File("page.jpg"), std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
        QImageWriter(Q(dir.File("page.png")), "png").write(AlphaPicture());
        std::fprintf(stderr, "tif=%d jpg=%d png=%d\n",
                     static_cast<int>(DecodePictureFile(dir.File("page.tif")).status),
                     static_cast<int>(DecodePictureFile(dir.File("page.jpg")).status),
                     static_cast<int>(DecodePictureFile(dir.File("page.png")).status));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "tif=1 jpg=1 png=0");
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A picture whose header announces more than the limit is refused before
// anything is decoded, so the peak memory of the process does not move.
// Qt's allocation limit is set to the same memory.
TEST(DecodePictureFile, RefusesAPngBombFromItsHeader) {
  TempDir dir;
  Write(AlphaPicture(), dir.File("warm.png"), "png");
  ASSERT_EQ(DecodePictureFile(dir.File("warm.png")).status, PictureStatus::kLoaded);
  EXPECT_EQ(QImageReader::allocationLimit(), kDecodeAllocationLimitMiB);

  // 60000 x 60000 greyscale of which four rows are present.
  testing::WriteBytes(dir.File("bomb.png"), ZeroGreyPng(60000, 60000, 8, 4));
  const long before = PeakResidentKiB();
  const DecodedPicture decoded = DecodePictureFile(dir.File("bomb.png"));
  EXPECT_EQ(decoded.status, PictureStatus::kInvalid);
  EXPECT_TRUE(decoded.image.isNull());
  EXPECT_LT(PeakResidentKiB() - before, 8 * 1024);
}

// The header check holds by itself where a reader does not apply Qt's
// allocation limit (switched off here): a complete 1-bit PNG just over the
// limit (33 MiB as decoded bits, 1 GiB as RGB32) is refused without being
// decoded.
TEST(DecodePictureFile, HeaderCheckRefusesWithoutQtsAllocationLimit) {
  TempDir dir;
  Write(AlphaPicture(), dir.File("warm.png"), "png");
  ASSERT_EQ(DecodePictureFile(dir.File("warm.png")).status, PictureStatus::kLoaded);
  static_assert(std::int64_t{16385} * 16384 > kMaxDecodedPixels);
  testing::WriteBytes(dir.File("over.png"), ZeroGreyPng(16385, 16384, 1, 16384));

  QImageReader::setAllocationLimit(0);
  const long before = PeakResidentKiB();
  const DecodedPicture decoded = DecodePictureFile(dir.File("over.png"));
  const long grown = PeakResidentKiB() - before;
  QImageReader::setAllocationLimit(kDecodeAllocationLimitMiB);
  EXPECT_EQ(decoded.status, PictureStatus::kInvalid);
  EXPECT_LT(grown, 8 * 1024);
}

}  // namespace
}  // namespace folivant
