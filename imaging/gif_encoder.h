#pragma once
// GIF encoding of a page picture through giflib (Qt writes no GIF): the
// picture's colours are reduced to one palette of at most 256 entries by
// giflib's median-cut quantizer, and a single-frame GIF89a is produced in
// memory.
#include <QImage>

#include <optional>
#include <string>

namespace folivant {

// The GIF file's bytes, or nothing when the picture is null or giflib
// fails.
std::optional<std::string> EncodeGif(const QImage& picture);

}  // namespace folivant
