#include "imaging/page_memory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace folivant {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Where a picture's mapping starts and how long it is, for its unmapping.
struct Mapping {
  void* start;
  std::size_t length;
};

void Unmap(void* info) {
  const Mapping* mapping = static_cast<Mapping*>(info);
  ::munmap(mapping->start, mapping->length);
  delete mapping;
}

}  // namespace

QImage NewPagePicture(QSize size, QImage::Format format) {
  if (size.isEmpty() || format == QImage::Format_Invalid) return QImage();
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  // Rows are 32-bit aligned, as QImage's own are.
  const std::int64_t row_bytes = ((static_cast<std::int64_t>(size.width()) * depth + 31) / 32) * 4;
  // More than the address space can hold is no picture.
  if (row_bytes > std::numeric_limits<std::int64_t>::max() / 2 / size.height()) return QImage();
  const std::int64_t bytes = row_bytes * size.height();
  if (bytes < kPageMemoryBytes) return QImage(size, format);

  // Room for the pixels to start on a huge-page boundary: only whole huge
  // pages inside the advised range can be backed by huge pages.
  const auto pixel_bytes = static_cast<std::size_t>(bytes);
  const std::size_t length = pixel_bytes + kHugePage;
  void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return QImage();
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  auto* pixels = reinterpret_cast<uchar*>((address + kHugePage - 1) & ~(kHugePage - 1));
  // Advice only: a kernel without huge pages maps small ones as before.
  ::madvise(pixels, pixel_bytes, MADV_HUGEPAGE);
  auto* mapping = new Mapping{start, length};
  QImage picture(pixels, size.width(), size.height(), static_cast<qsizetype>(row_bytes), format, Unmap, mapping);
  if (picture.isNull()) Unmap(mapping);
  return picture;
}

QImage NewMappedPagePicture(QSize size, QImage::Format format) {
  QImage picture = NewPagePicture(size, format);
  if (picture.isNull()) return picture;
  // Written through, not only mapped: the kernel may split a huge page
  // that is mostly zeros and give its zero parts back when memory runs
  // short (a picture made ahead of need can sit unused for a while), and
  // the decode would then fault them in one small page at a time again.
  // Opaque white, so that nothing of it passes for zeros.
  std::memset(picture.bits(), 0xFF, static_cast<std::size_t>(picture.sizeInBytes()));
  return picture;
}

bool FitsAsDecodeTarget(const QImage& picture, QSize size, QImage::Format format) {
  return !picture.isNull() && picture.size() == size && picture.format() == format && picture.isDetached();
}

}  // namespace folivant
