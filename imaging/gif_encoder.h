#pragma once
// GIF encoding of a page picture through giflib (Qt writes no GIF), which is
// reached through the GIF module loaded at the first call: the
// picture's colours are reduced to one palette of at most 256 entries by
// giflib's median-cut quantizer, and a single-frame GIF89a is produced in
// memory.
#include <QImage>

#include <optional>
#include <string>

namespace folivant {

// The GIF file's bytes, or nothing when the picture is null, giflib fails
// or the GIF module cannot be loaded.
std::optional<std::string> EncodeGif(const QImage& picture);

}  // namespace folivant
