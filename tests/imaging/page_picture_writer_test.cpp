// Saving page pictures over their files: formats by extension, the metadata
// copy without the orientation of a turned page, the guards (read-only,
// animated GIF, unknown types) and the temporary that keeps the original
// whole when the write fails.
#include "imaging/page_picture_writer.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/fs_fault.h"
#include "tests/support/test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace folivant {
namespace {

using platform::FsOp;
using platform::ScopedFsFault;
using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A picture whose halves differ, so a turn or a mix-up of sides shows.
QImage TwoColourPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) picture.setPixel(x, y, qRgb(200, 30, 30));
  return picture;
}

// Noise compresses badly, so the encoded file spans several write chunks.
QImage NoisePicture(int side) {
  QImage picture(side, side, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      picture.setPixel(x, y, seed >> 8);
    }
  return picture;
}

// A JPEG as a camera leaves it: date, maker, model and an orientation.
void WriteCameraJpeg(const std::string& path, const char* format = "jpg") {
  ASSERT_TRUE(TwoColourPicture(16, 8).save(QString::fromStdString(path), format));
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  exif["Exif.Photo.DateTimeOriginal"] = std::string("2021:03:04 05:06:07");
  exif["Exif.Image.Make"] = std::string("Maker");
  exif["Exif.Image.Model"] = std::string("Model 7");
  exif["Exif.Image.Orientation"] = std::uint16_t{6};
  image->writeMetadata();
}

struct ReadBack {
  std::string date, make, model;
  bool has_orientation = false;
};

ReadBack ReadExif(const std::string& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  const Exiv2::ExifData& exif = image->exifData();
  ReadBack found;
  auto text = [&](const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
  };
  found.date = text("Exif.Photo.DateTimeOriginal");
  found.make = text("Exif.Image.Make");
  found.model = text("Exif.Image.Model");
  found.has_orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end();
  return found;
}

// The first value of the file's first quantization table: libjpeg's
// luminance base value 16 scaled by the quality (3 at 90, 2 at 95, 1 at 100).
int FirstQuantizationValue(const std::string& jpeg) {
  const std::size_t at = jpeg.find("\xFF\xDB");
  if (at == std::string::npos || at + 5 >= jpeg.size()) return -1;
  return static_cast<unsigned char>(jpeg[at + 5]);
}

std::size_t EntriesIn(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

const std::string kAnimatedGif = std::string("GIF89a\x02\0\x02\0\0\0\0", 13) +
                                 std::string("\0\x21\xF9\x04\0\0\0\0", 8) + "frame1" +
                                 std::string("\0\x21\xF9\x04\0\0\0\0", 8) + "frame2;";

TEST(SavePagePicture, TurnedJpegKeepsDateAndCameraButLosesOrientation) {
  for (bool rotated : {true, false}) {
    TempDir dir;
    const std::string page = dir.File("page.jpg");
    WriteCameraJpeg(page);
    const QImage turned = TwoColourPicture(8, 16);
    ASSERT_EQ(SavePagePicture(turned, page, page, rotated, {"1", false}), kPictureSaved);

    const ReadBack back = ReadExif(page);
    EXPECT_EQ(back.date, "2021:03:04 05:06:07") << rotated;
    EXPECT_EQ(back.make, "Maker");
    EXPECT_EQ(back.model, "Model 7");
    EXPECT_EQ(back.has_orientation, !rotated);
    EXPECT_EQ(FirstQuantizationValue(ReadBytes(page)), 2) << "quality 95";
    const QImage written(QString::fromStdString(page));
    EXPECT_EQ(written.size(), QSize(8, 16));
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary left";
  }
}

TEST(SavePagePicture, PngKeepsTheSourceMetadataToo) {
  TempDir dir;
  const std::string source = dir.File("camera.jpg");
  WriteCameraJpeg(source);
  const std::string target = dir.File("copy.png");
  ASSERT_EQ(SavePagePicture(TwoColourPicture(8, 16), target, source, true, {}), kPictureSaved);
  const ReadBack back = ReadExif(target);
  EXPECT_EQ(back.model, "Model 7");
  EXPECT_FALSE(back.has_orientation);
}

TEST(SavePagePicture, QualityLineChoosesTheJpegQuality) {
  struct Case {
    const char* line;
    int quality;
    int first_table_value;
  };
  for (const Case& c : {Case{"0", 90, 3}, Case{"1", 95, 2}, Case{"2", 100, 1}}) {
    EXPECT_EQ(JpegQualityOf(c.line), c.quality);
    TempDir dir;
    const std::string page = dir.File("page.JPE");
    WriteBytes(page, "old");
    ASSERT_EQ(SavePagePicture(TwoColourPicture(8, 8), page, page, true, {c.line, false}), kPictureSaved);
    EXPECT_EQ(FirstQuantizationValue(ReadBytes(page)), c.first_table_value) << c.line;
  }
}

TEST(SavePagePicture, FormatFollowsTheExtension) {
  struct Case {
    const char* name;
    std::string old_content;
    int result;
    const char* format_read_back;  // nullptr: the file must be unchanged
  };
  const Case cases[] = {
      {"page.PNG", "old", kPictureSaved, "png"},
      {"page.bmp", "old", kPictureSaved, "bmp"},
      {"page.GIF", "GIF89a single frame", kPictureSaved, "gif"},
      {"page.jpeg", "old", kPictureSaved, "jpeg"},
      {"page.GIF", kAnimatedGif, kPictureTypeNotWritable, nullptr},
      {"page.tif", "old", kPictureTypeNotWritable, nullptr},
      {"page", "old", kPictureTypeNotWritable, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string page = dir.File(c.name);
    WriteBytes(page, c.old_content);
    const QImage picture = TwoColourPicture(12, 6);
    EXPECT_EQ(SavePagePicture(picture, page, page, true, {}), c.result) << c.name;
    if (c.format_read_back == nullptr) {
      EXPECT_EQ(ReadBytes(page), c.old_content) << c.name;
      continue;
    }
    QImageReader reader(QString::fromStdString(page));
    EXPECT_EQ(reader.format().toStdString(), c.format_read_back) << c.name;
    const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), picture.size()) << c.name;
    // The lossy writers may move a colour slightly; the sides must stay.
    EXPECT_GT(qRed(back.pixel(1, 3)), 150) << c.name;
    EXPECT_LT(qGreen(back.pixel(1, 3)), 80) << c.name;
    EXPECT_GT(qGreen(back.pixel(10, 3)), 200) << c.name;
  }
}

TEST(SavePagePicture, ReadOnlyTargetIsRefusedBeforeAnyWrite) {
  TempDir dir;
  const std::string page = dir.File("page.jpg");
  WriteCameraJpeg(page);
  const std::string before = ReadBytes(page);
  int writes = 0;
  ScopedFsFault fault([&](FsOp op, const std::string&) {
    if (op == FsOp::Write) ++writes;
    return op == FsOp::Open ? EACCES : 0;
  });
  EXPECT_EQ(SavePagePicture(TwoColourPicture(8, 16), page, page, true, {}), kPictureReadOnly);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(ReadBytes(page), before);
}

TEST(SavePagePicture, FailedWriteLeavesTheOriginalByteIdentical) {
  for (FsOp failing : {FsOp::Write, FsOp::Sync, FsOp::Rename}) {
    TempDir dir;
    const std::string page = dir.File("page.png");
    ASSERT_TRUE(NoisePicture(64).save(QString::fromStdString(page)));
    const std::string before = ReadBytes(page);
    const std::string temporary = dir.File("page.fltmp.png");
    int writes = 0;
    std::uintmax_t written_before_fault = 0;
    ScopedFsFault fault([&](FsOp op, const std::string&) {
      if (op != failing) return 0;
      // The first chunk goes out; the fault strikes in the middle of the file.
      if (op == FsOp::Write && ++writes < 2) return 0;
      if (Exists(temporary)) written_before_fault = std::filesystem::file_size(temporary);
      return EIO;
    });
    EXPECT_EQ(SavePagePicture(NoisePicture(300), page, page, true, {"1", true}), kPictureSaveError);
    EXPECT_GE(written_before_fault, 1024u) << "the fault came after the first KiB";
    EXPECT_EQ(ReadBytes(page), before);
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the temporary is removed";
  }
}

TEST(SavePagePicture, LeftoverTemporaryFromACrashIsReplaced) {
  TempDir dir;
  const std::string page = dir.File("scan.bmp");
  WriteBytes(page, "old");
  WriteBytes(SaveTemporaryPath(page), "leftover");
  ASSERT_EQ(SavePagePicture(TwoColourPicture(4, 4), page, page, false, {}), kPictureSaved);
  EXPECT_EQ(QImage(QString::fromStdString(page)).size(), QSize(4, 4));
  EXPECT_FALSE(Exists(SaveTemporaryPath(page)));
}

// The temporary keeps its folder, its mark and the target's extension, and
// fits a file name however long the target's name is; a short name gives
// exactly "<name>.fltmp.<ext>".
TEST(SaveTemporaryPath, KeepsFolderMarkAndExtensionWithinTheLimit) {
  const std::string ja = "\xE6\x97\xA5";  // three bytes
  std::string japanese85;
  for (int i = 0; i < 85; ++i) japanese85 += ja;
  EXPECT_EQ(SaveTemporaryPath("/a/b/page01.jpg"), "/a/b/page01.fltmp.jpg");
  EXPECT_EQ(SaveTemporaryPath("/a.d/page"), "/a.d/page.fltmp");
  EXPECT_EQ(SaveTemporaryPath("/a/.png"), "/a/.fltmp.png");
  const std::string a245 = std::string(245, 'a');
  EXPECT_EQ(SaveTemporaryPath("/a/" + a245 + ".jpg"), "/a/" + a245 + ".fltmp.jpg");  // 255 bytes: unchanged
  struct Case {
    std::string name;
    std::string ends;
  };
  const Case cases[] = {
      {std::string(246, 'a') + ".jpg", ".fltmp.jpg"},
      {std::string(251, 'a') + ".jpg", ".fltmp.jpg"},
      {std::string(250, 'a') + ".jpeg", ".fltmp.jpeg"},
      {std::string(255, 'a'), ".fltmp"},
      {japanese85, ".fltmp"},
      {japanese85.substr(0, 250) + ".png", ".fltmp.png"},
      {"p." + std::string(253, 'x'), ".fltmp"},  // an extension too long to keep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string temporary = SaveTemporaryPath("/a.d/" + c.name);
    ASSERT_TRUE(temporary.starts_with("/a.d/"));
    const std::string name = temporary.substr(5);
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(c.ends)) << name;
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.substr(0, 40), c.name.substr(0, 40));
    EXPECT_NE(name, c.name);
    EXPECT_EQ(SaveTemporaryPath("/a.d/" + c.name), temporary);
  }
}

// A page saved over a target whose name is 255 bytes long is written and
// leaves no temporary behind.
TEST(SavePagePicture, TargetOfTheLongestNameIsSaved) {
  const std::string ja = "\xE6\x97\xA5";
  std::string japanese;
  for (int i = 0; i < 82; ++i) japanese += ja;
  for (const std::string& name : {std::string(251, 'p') + ".png", japanese + ".bmp", std::string(250, 'p') + ".jpeg"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string page = dir.File(name);
    ASSERT_TRUE(NoisePicture(32).save(QString::fromStdString(page)));
    ASSERT_EQ(SavePagePicture(TwoColourPicture(8, 6), page, page, false, {"1", true}), kPictureSaved);
    EXPECT_EQ(QImage(QString::fromStdString(page)).size(), QSize(8, 6));
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary is left";
  }
}

TEST(IsAnimatedGif, CountsGraphicControlBlocks) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string content;
    bool animated;
  };
  const std::string one_block = std::string("GIF89a", 6) + std::string("\0\x21\xF9", 3) + "x;";
  const Case cases[] = {
      {"two blocks", kAnimatedGif, true},
      {"one block", one_block, false},
      {"two blocks but no GIF header", "PNG" + kAnimatedGif.substr(3), false},
      {"blocks that overlap are one", std::string("GIF\0\x21\xF9\x21\xF9", 8), false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("t.gif");
    WriteBytes(path, c.content);
    EXPECT_EQ(IsAnimatedGif(path), c.animated) << c.name;
  }
  EXPECT_FALSE(IsAnimatedGif(""));
  EXPECT_FALSE(IsAnimatedGif(dir.File("missing.gif")));
  const std::string unreadable = dir.File("unreadable.gif");
  WriteBytes(unreadable, "GIF89a");
  ScopedFsFault fault([](FsOp op, const std::string&) { return op == FsOp::Read ? EIO : 0; });
  EXPECT_TRUE(IsAnimatedGif(unreadable)) << "an unreadable file is left alone";
}

}  // namespace
}  // namespace folivant

#pragma GCC diagnostic pop
