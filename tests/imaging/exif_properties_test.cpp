// Orientation and date taken read from a picture's EXIF items, with the
// file-date fall-back. The pictures are made here with exiv2's own writer.
#include "imaging/exif_properties.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QImage>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/value_helpers.h"
#include "tests/support/test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace folivant {
namespace {

using ExifFiller = std::function<void(Exiv2::ExifData&)>;

// A small picture in `format` (Qt's writer) carrying the items `fill` sets
// (exiv2's writer), in `byte_order`. Without `fill` it has no EXIF block.
void WritePicture(const std::string& path, const char* format, const ExifFiller& fill,
                  Exiv2::ByteOrder byte_order = Exiv2::littleEndian) {
  QImage picture(16, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(path), format)) << format;
  if (!fill) return;
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  image->setByteOrder(byte_order);
  fill(image->exifData());
  image->writeMetadata();
}

void SetOrientation(Exiv2::ExifData& data, std::uint16_t value) {
  data["Exif.Image.Orientation"] = value;
}

// An ASCII item with exactly these bytes (no terminating zero added).
void SetAsciiBytes(Exiv2::ExifData& data, const char* key, const std::string& bytes) {
  Exiv2::AsciiValue value;
  value.read(reinterpret_cast<const Exiv2::byte*>(bytes.data()), static_cast<long>(bytes.size()),
             Exiv2::littleEndian);
  data.add(Exiv2::ExifKey(key), &value);
}

// 2019-07-08 09:10:11 local time, as the file's modification time.
std::time_t KnownFileTime() {
  std::tm local{};
  local.tm_year = 2019 - 1900;
  local.tm_mon = 7 - 1;
  local.tm_mday = 8;
  local.tm_hour = 9;
  local.tm_min = 10;
  local.tm_sec = 11;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

void SetModificationTime(const std::string& path, std::time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const std::string kDateItem("2021:03:04 05:06:07\0\0", 21);
// With the user's short date "%d/%m/%Y".
const std::string kFileDate = "08/07/2019 09:10:11";

struct Case {
  const char* name;
  const char* format;
  ExifFiller fill;
  bool want_date;
  bool want_orientation;
  std::string expected_date;
  int expected_orientation;
  Exiv2::ByteOrder byte_order = Exiv2::littleEndian;
};

class ExifPropertiesTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  ScopedUserDateFormat date_format_{"%d/%m/%Y"};
};

TEST_F(ExifPropertiesTest, ReadsTheItemsOrFallsBack) {
  const auto date = [](Exiv2::ExifData& d) {
    d["Exif.Photo.DateTimeOriginal"] = std::string("2021:03:04 05:06:07");
  };
  const auto orientation_and_date = [&](std::uint16_t o) {
    return [=](Exiv2::ExifData& d) {
      SetOrientation(d, o);
      date(d);
    };
  };
  const char* jpeg = "jpg";
  const char* png = "png";
  const std::vector<Case> cases = {
      {"orientation 6 and a date", jpeg, orientation_and_date(6), true, true, kDateItem, 6},
      {"big-endian file", jpeg, orientation_and_date(6), true, true, kDateItem, 6, Exiv2::bigEndian},
      {"orientation 8 in a PNG", png, orientation_and_date(8), true, true, kDateItem, 8},
      {"orientation 3 in a TIFF", "tif", orientation_and_date(3), true, true, kDateItem, 3},
      {"orientation 4 in a WebP", "webp", orientation_and_date(4), true, true, kDateItem, 4},
      {"PNG without EXIF", png, nullptr, true, true, kFileDate, 1},
      {"JPEG without EXIF", jpeg, nullptr, true, true, kFileDate, 1},
      {"orientation 9", jpeg, orientation_and_date(9), true, true, kDateItem, 1},
      {"orientation 0", jpeg, orientation_and_date(0), true, true, kDateItem, 1},
      {"only the low byte counts", jpeg, orientation_and_date(0x0105), true, true, kDateItem, 5},
      {"orientation only", jpeg, orientation_and_date(6), false, true, "", 6},
      {"orientation only, no date item", jpeg, [](auto& d) { SetOrientation(d, 2); }, false, true,
       "", 2},
      {"date only", jpeg, orientation_and_date(6), true, false, kDateItem, 1},
      {"neither", jpeg, orientation_and_date(6), false, false, "", 1},
      {"blank date", jpeg,
       [](auto& d) { d["Exif.Photo.DateTimeOriginal"] = std::string("                   "); }, true,
       true, kFileDate, 1},
      {"empty date", jpeg, [](auto& d) { SetAsciiBytes(d, "Exif.Photo.DateTimeOriginal", ""); },
       true, true, kFileDate, 1},
      {"date stored without its zero", jpeg,
       [](auto& d) { SetAsciiBytes(d, "Exif.Photo.DateTimeOriginal", "2021:03:04 05:06:07"); },
       true, true, std::string("2021:03:04 05:06:07\0", 20), 1},
      {"date bytes are Windows-1252", jpeg,
       [](auto& d) { d["Exif.Photo.DateTimeOriginal"] = std::string("2021:03:04 \xE9t\xE9"); }, true,
       true, std::string("2021:03:04 \xC3\xA9t\xC3\xA9\0\0", 18), 1},
      {"the thumbnail's orientation is not the picture's", jpeg,
       [](auto& d) { d["Exif.Thumbnail.Orientation"] = std::uint16_t{6}; }, false, true, "", 1},
  };

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File("picture" + std::to_string(i));
    WritePicture(path, c.format, c.fill, c.byte_order);
    SetModificationTime(path, KnownFileTime());

    std::string date_text = "left over";
    std::int16_t orientation = 7;
    ReadExifOrientationAndDate(path, c.want_date, c.want_orientation, date_text, orientation);
    EXPECT_EQ(date_text, c.expected_date);
    EXPECT_EQ(orientation, c.expected_orientation);
    if (c.want_date) {
      EXPECT_EQ(GetDateTaken(path), c.expected_date);
    }
  }
}

TEST_F(ExifPropertiesTest, MissingFileGivesNoDateAndUpright) {
  std::string date_text = "left over";
  std::int16_t orientation = 7;
  ReadExifOrientationAndDate(dir_.File("gone.jpg"), true, true, date_text, orientation);
  EXPECT_EQ(date_text, "");
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(GetDateTaken(dir_.File("gone.jpg")), "");
}

TEST_F(ExifPropertiesTest, FilesThatAreNoPicturesGiveTheFallBacks) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty", ""},
      {"text", "just some words, no picture"},
      {"jpeg start only", "\xFF\xD8\xFF"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir_.File(name);
    testing::WriteBytes(path, bytes);
    SetModificationTime(path, KnownFileTime());
    std::string date_text;
    std::int16_t orientation = 0;
    ReadExifOrientationAndDate(path, true, true, date_text, orientation);
    EXPECT_EQ(date_text, kFileDate);
    EXPECT_EQ(orientation, 1);
  }
}

// A JPEG whose EXIF block is damaged in every way a cut or a wrong byte can
// damage it: the routine never throws or crashes, and its answers stay
// within their ranges.
TEST_F(ExifPropertiesTest, DamagedExifNeverEscapes) {
  const std::string good_path = dir_.File("good.jpg");
  WritePicture(good_path, "jpg", [](Exiv2::ExifData& d) {
    SetOrientation(d, 6);
    d["Exif.Photo.DateTimeOriginal"] = std::string("2021:03:04 05:06:07");
    d["Exif.Image.Make"] = std::string("Maker");
    d["Exif.Thumbnail.Orientation"] = std::uint16_t{6};
  });
  const std::string good = testing::ReadBytes(good_path);
  const std::size_t tiff_start = good.find(std::string("Exif\0\0", 6)) + 6;
  ASSERT_NE(tiff_start, std::string::npos + 6);

  // The byte-order mark broken: the EXIF block is unreadable as a whole.
  {
    std::string bad = good;
    bad[tiff_start] = 'Z';
    bad[tiff_start + 1] = 'Z';
    const std::string path = dir_.File("bad-order.jpg");
    testing::WriteBytes(path, bad);
    SetModificationTime(path, KnownFileTime());
    std::string date_text;
    std::int16_t orientation = 0;
    ReadExifOrientationAndDate(path, true, true, date_text, orientation);
    EXPECT_EQ(date_text, kFileDate);
    EXPECT_EQ(orientation, 1);
  }

  const std::string path = dir_.File("damaged.jpg");
  const auto check = [&](const std::string& bytes) {
    testing::WriteBytes(path, bytes);
    std::string date_text;
    std::int16_t orientation = 0;
    ReadExifOrientationAndDate(path, true, true, date_text, orientation);
    EXPECT_GE(orientation, 1);
    EXPECT_LE(orientation, 8);
    EXPECT_FALSE(date_text.empty());
  };
  // Every cut through the headers and the EXIF block.
  const std::size_t headers_end = std::min(good.size(), tiff_start + 400);
  for (std::size_t cut = 0; cut < headers_end; ++cut) check(good.substr(0, cut));
  // Every byte of the EXIF block set to values that break lengths, counts,
  // offsets and types.
  for (std::size_t at = tiff_start - 10; at < headers_end; ++at) {
    for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string bad = good;
      bad[at] = static_cast<char>(value);
      check(bad);
    }
  }
}

}  // namespace
}  // namespace folivant

#pragma GCC diagnostic pop
