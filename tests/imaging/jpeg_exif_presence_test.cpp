// The marker walk that answers "no Exif here" for plain JPEG files without
// the metadata library; every doubtful file must be left to the library.
#include "imaging/jpeg_exif_presence.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/exif_properties.h"
#include "tests/support/test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace folivant {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Puts small JPEG files together from hand-made segments, writes each to a temporary directory and
// checks what JpegSurelyWithoutExif says about it. True is a firm statement that there is no Exif
// block, while false means only that the metadata library has to look, so damaged and unreadable
// files expect false just like files with Exif. The last test lets that library write a real block
// and checks that the answer changes and the orientation can be read.
std::string Segment(unsigned char marker, const std::string& data) {
  // The stored length counts its own two bytes but not the marker, and goes high byte first. For
  // "Exi" it is 5, written as 00 05. Data may be at most 65533 bytes long, or the length would not
  // fit.
  const std::size_t length = data.size() + 2;
  std::string bytes = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)};
  return bytes + data;
}

const std::string kSoi("\xFF\xD8", 2);
const std::string kEoi("\xFF\xD9", 2);
const std::string kSos = Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "scan data";
// The explicit size is needed because the data holds zero bytes; without it the string would end
// at the first one, after "JFIF".
const std::string kJfif = Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string kExif = Segment(0xE1, std::string("Exif\0\0II*\0\x08\0\0\0\0\0", 16));
// Carries the same marker as the Exif segment, so only the identifier at the start of the data
// tells the two apart.
const std::string kXmp = Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));

// A real JPEG written by Qt: no Exif block.
std::string QtJpeg() {
  QImage picture(16, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG");
  return bytes.toStdString();
}

TEST(JpegExifPresenceTest, AnswersOnlyForWellFormedJpegsWithoutExif) {
  struct Case {
    const char* name;
    std::string bytes;
    // True needs a walk that gets from the start-of-image, segment by segment, to a scan or the
    // end-of-image without meeting anything odd.
    bool without_exif;
  };
  const std::vector<Case> cases = {
      {"a JPEG written by Qt", QtJpeg(), true},
      {"JFIF and a scan", kSoi + kJfif + kSos, true},
      {"XMP only, in an APP1 of its own", kSoi + kJfif + kXmp + kSos, true},
      {"an image that ends before any scan", kSoi + kJfif + kEoi, true},
      {"a restart marker before the scan", kSoi + std::string("\xFF\xD0", 2) + kSos, true},
      {"Exif", kSoi + kExif + kSos, false},
      {"Exif after a large profile segment", kSoi + Segment(0xE2, std::string(65000, 'p')) + kExif + kSos, false},
      {"Exif after the XMP block", kSoi + kXmp + kExif + kSos, false},
      {"an APP1 too short for the identifier", kSoi + Segment(0xE1, "Exi") + kSos, false},
      {"no start-of-image", kJfif + kSos, false},
      {"a PNG", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(32, '\0'), false},
      {"an empty file", "", false},
      {"the start-of-image alone", kSoi, false},
      {"a segment longer than the file", kSoi + kJfif.substr(0, 10), false},
      {"a length below two", kSoi + std::string("\xFF\xE0\x00\x01", 4) + kSos, false},
      {"bytes between segments", kSoi + kJfif + "xx" + kSos, false},
      {"fill bytes before a marker", kSoi + std::string("\xFF", 1) + kJfif + kSos, false},
      {"a second start-of-image", kSoi + kSoi + kSos, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File("page.jpg");
    WriteBytes(path, c.bytes);
    EXPECT_EQ(JpegSurelyWithoutExif(path), c.without_exif) << c.name;
  }
}

TEST(JpegExifPresenceTest, FilesThatCannotBeReadAreLeftToTheLibrary) {
  TempDir dir;
  EXPECT_FALSE(JpegSurelyWithoutExif(dir.File("missing.jpg")));
  EXPECT_FALSE(JpegSurelyWithoutExif(dir.path()));
  const std::string fifo = dir.File("fifo.jpg");
  // Nobody opens the other end, so an ordinary open for reading would block, and the test would
  // hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(JpegSurelyWithoutExif(fifo));  // returns at once: nothing is read from a pipe
}

// A JPEG whose Exif block exiv2 wrote is never taken for one without: its
// orientation still comes through.
TEST(JpegExifPresenceTest, ExifWrittenByTheLibraryIsSeen) {
  TempDir dir;
  const std::string path = dir.File("turned.jpg");
  WriteBytes(path, QtJpeg());
  // Shows that the file counts as free of Exif beforehand, so the later false can only come from
  // the block written in between.
  ASSERT_TRUE(JpegSurelyWithoutExif(path));
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = std::uint16_t{6};
  image->writeMetadata();

  EXPECT_FALSE(JpegSurelyWithoutExif(path));
  std::string date;
  // Starts at a value other than 6, so the result has to come from the file.
  std::int16_t orientation = 0;
  ReadExifOrientationAndDate(path, false, true, date, orientation);
  EXPECT_EQ(orientation, 6);
}

}  // namespace
}  // namespace folivant
