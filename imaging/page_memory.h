#pragma once
// Memory for page-sized pictures, backed by huge pages where the kernel
// offers them.
//
// A 24 MP page is 96 MB of pixels. Memory fresh from the system is mapped
// one 4 KiB page at a time as the decoder first writes it: some 24,000
// page faults per picture. On a desktop that costs tens of milliseconds;
// in a virtual machine that hands its guest memory over lazily it costs
// more than decoding the JPEG itself (about 260 ms against 100 ms
// measured). Advised as transparent huge pages, the same memory is mapped
// 2 MiB at a time, 512 times fewer faults, and a burst of page turns no
// longer waits on the kernel. The kernel falls back to small pages by
// itself when it has no huge ones; nothing else changes.
#include <QImage>
#include <QSize>

namespace folivant {

// Pictures at least this large (bytes) get memory of their own mapping.
inline constexpr qsizetype kPageMemoryBytes = qsizetype{4} << 20;

// An uninitialised picture of `size` and `format` whose pixels live in
// their own huge-page-advised mapping, given back when the last copy of
// the picture goes; a plain QImage for smaller pictures, and a null one
// where the memory cannot be had.
QImage NewPagePicture(QSize size, QImage::Format format);

// NewPagePicture with every page of its memory mapped and written now (its
// pixels opaque white), so that the first writes into it wait on nothing:
// made ahead of need on a worker, such a picture takes a page's decoding
// at its plain speed.
QImage NewMappedPagePicture(QSize size, QImage::Format format);

// Whether `picture` can be decoded into as it is for a picture of `size`
// and `format`: it has that size and format and no other copy shares its
// pixels, so writing them copies nothing.
bool FitsAsDecodeTarget(const QImage& picture, QSize size, QImage::Format format);

}  // namespace folivant
