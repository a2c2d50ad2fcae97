// Page-sized pictures in memory of their own mapping: they behave as any
// picture (size, format, rows, copies, freeing), a mapped one has every
// page of its memory present at once, and the decoder writes a large page
// into such memory or into a spare of its own size, never into a picture
// another holder still shares.
#include "imaging/page_memory.h"

#include <QImageWriter>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture_decoder.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// How many of the memory pages under `picture`'s pixels are resident.
std::size_t ResidentPages(const QImage& picture, std::size_t& pages) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(picture.constBits()) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(picture.constBits()) + static_cast<std::uintptr_t>(picture.sizeInBytes());
  pages = (end - start + page - 1) / page;
  std::vector<unsigned char> present(pages);
  if (::mincore(reinterpret_cast<void*>(start), end - start, present.data()) != 0) return 0;
  std::size_t resident = 0;
  for (const unsigned char p : present) resident += p & 1;
  return resident;
}

// A picture whose pixels tell their place.
QImage Gradient(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
  }
  return picture;
}

TEST(PageMemory, PicturesOfEverySizeBehaveAsPlainOnes) {
  struct Case {
    QSize size;
    QImage::Format format;
  };
  // Below and above the size that gets a mapping of its own, rows whose
  // bytes are not a multiple of 4, and an indexed format.
  const Case cases[] = {{{100, 100}, QImage::Format_RGB32},
                        {{1601, 2400}, QImage::Format_RGB32},
                        {{3001, 2000}, QImage::Format_RGB888},
                        {{4099, 1500}, QImage::Format_Grayscale8},
                        {{2000, 3000}, QImage::Format_ARGB32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
    QImage picture = NewPagePicture(c.size, c.format);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.size);
    EXPECT_EQ(picture.format(), c.format);
    const QImage plain(c.size, c.format);
    EXPECT_EQ(picture.bytesPerLine(), plain.bytesPerLine());
    // Written and read back through every row, then copied and changed:
    // the copy detaches, the first keeps its pixels.
    picture.fill(Qt::darkCyan);
    const QPoint corner(c.size.width() - 1, c.size.height() - 1);
    const QRgb filled = picture.pixel(corner);
    QImage one(1, 1, c.format);
    one.fill(Qt::darkCyan);
    EXPECT_EQ(filled, one.pixel(0, 0));
    QImage copy = picture;
    copy.setPixel(corner, 0);
    EXPECT_EQ(picture.pixel(corner), filled);
    EXPECT_NE(copy.constBits(), picture.constBits());
    const QImage converted = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(converted.pixel(0, 0), picture.pixel(0, 0));
  }
  EXPECT_TRUE(NewPagePicture(QSize(0, 10), QImage::Format_RGB32).isNull());
  EXPECT_TRUE(NewPagePicture(QSize(10, 10), QImage::Format_Invalid).isNull());
  // More than the address space holds: no picture, no crash.
  EXPECT_TRUE(NewPagePicture(QSize(2'000'000'000, 2'000'000'000), QImage::Format_RGB32).isNull());
}

TEST(PageMemory, LargePicturesStartOnAHugePageBoundary) {
  const QImage picture = NewPagePicture(QSize(4000, 6000), QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(picture.constBits()) % (std::uintptr_t{2} << 20), 0u);
}

TEST(PageMemory, AMappedPictureHasAllItsMemoryPresent) {
  std::size_t pages = 0;
  const QImage fresh = NewPagePicture(QSize(2000, 3000), QImage::Format_RGB32);
  const std::size_t fresh_resident = ResidentPages(fresh, pages);
  EXPECT_LT(fresh_resident, pages) << "nothing written yet";
  const QImage mapped = NewMappedPagePicture(QSize(2000, 3000), QImage::Format_RGB32);
  ASSERT_FALSE(mapped.isNull());
  EXPECT_EQ(ResidentPages(mapped, pages), pages);
}

TEST(PageMemory, WhatCanBeDecodedInto) {
  const QSize size(64, 48);
  QImage own = NewPagePicture(size, QImage::Format_RGB32);
  EXPECT_TRUE(FitsAsDecodeTarget(own, size, QImage::Format_RGB32));
  EXPECT_FALSE(FitsAsDecodeTarget(own, QSize(48, 64), QImage::Format_RGB32)) << "another size";
  EXPECT_FALSE(FitsAsDecodeTarget(own, size, QImage::Format_Grayscale8)) << "another format";
  EXPECT_FALSE(FitsAsDecodeTarget(QImage(), size, QImage::Format_RGB32)) << "no picture";
  const QImage holder = own;
  EXPECT_FALSE(FitsAsDecodeTarget(own, size, QImage::Format_RGB32)) << "shared with another holder";
}

// A large JPEG page comes out with the same pixels whatever it is decoded
// into; a spare of its size that nobody else holds is reused, one that is
// shared is left as it was.
TEST(PageMemory, TheDecoderWritesLargePagesIntoPageMemory) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/page.jpg";
  const QSize size(2400, 1800);
  ASSERT_TRUE(QImageWriter(QString::fromStdString(path), "jpg").write(Gradient(size.width(), size.height())));
  const QImage expected = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(expected.size(), size);

  const DecodedPicture fresh = DecodePictureFile(path, 0xFFFFFF, QImage());
  ASSERT_EQ(fresh.status, PictureStatus::kLoaded);
  EXPECT_TRUE(fresh.image == expected);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh.image.constBits()) % (std::uintptr_t{2} << 20), 0u)
      << "decoded into a mapping of its own";

  QImage spare = NewPagePicture(size, QImage::Format_RGB32);
  const uchar* spare_bits = spare.constBits();
  const DecodedPicture reused = DecodePictureFile(path, 0xFFFFFF, std::move(spare));
  EXPECT_EQ(reused.image.constBits(), spare_bits) << "the spare's memory";
  EXPECT_TRUE(reused.image == expected);

  QImage shared = Gradient(size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
  shared.fill(Qt::red);
  const QImage other_holder = shared;
  const DecodedPicture beside = DecodePictureFile(path, 0xFFFFFF, std::move(shared));
  EXPECT_TRUE(beside.image == expected);
  EXPECT_NE(beside.image.constBits(), other_holder.constBits());
  EXPECT_EQ(other_holder.pixel(10, 10), QColor(Qt::red).rgb()) << "the other holder's pixels are untouched";

  QImage wrong_size = NewPagePicture(QSize(1800, 2400), QImage::Format_RGB32);
  const DecodedPicture other_size = DecodePictureFile(path, 0xFFFFFF, std::move(wrong_size));
  EXPECT_TRUE(other_size.image == expected);
}

}  // namespace
}  // namespace folivant
