#pragma once
// Whether a JPEG file surely has no Exif block, found from its marker
// segments alone.
//
// Most comic pages are scanned or exported JPEGs without Exif. Reading their
// orientation through the metadata library would load that library (about
// 2 MiB of code resident) only to learn that there is nothing to read; this
// walk answers for them with a few small reads. Every other file, and every
// file whose structure is not exactly as expected, is left to the library,
// so that the answers never differ from what it would give.
#include <string>

namespace folivant {

// True only when the file at `path` is a regular file that starts with a
// JPEG start-of-image marker, its segments up to the first start-of-scan or
// end-of-image marker are all well formed (each marker directly after the
// one before, lengths inside the file), and none of them is an APP1 segment
// whose data begins with the Exif identifier "Exif\0\0". False for a file
// with Exif, for anything else, and for a file that cannot be read.
bool JpegSurelyWithoutExif(const std::string& path);

}  // namespace folivant
