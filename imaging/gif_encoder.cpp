#include "imaging/gif_encoder.h"

#include <new>
#include <vector>

#include "imaging/loaded_modules.h"

namespace folivant {

std::optional<std::string> EncodeGif(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  // A conversion that could not get its memory gives a null picture, and a
  // GIF holds sides of at most 65,535: either would be written as a broken
  // file over the reader's own.
  if (rgb.isNull() || rgb.width() > 0xFFFF || rgb.height() > 0xFFFF) return std::nullopt;
  const int width = rgb.width(), height = rgb.height();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> red(count), green(count), blue(count), indices(count);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < width; ++x, ++at) {
      red[at] = static_cast<std::uint8_t>(qRed(row[x]));
      green[at] = static_cast<std::uint8_t>(qGreen(row[x]));
      blue[at] = static_cast<std::uint8_t>(qBlue(row[x]));
    }
  }

  // giflib is reached through the GIF module; where it cannot be loaded
  // the picture cannot be encoded, as when giflib itself fails.
  const modules::GifModule* gif = GifCalls();
  if (gif == nullptr) return std::nullopt;
  std::string out;
  const int result = gif->encode(width, height, red.data(), green.data(), blue.data(), indices.data(), out);
  if (result == modules::GifModule::kOutOfMemory) throw std::bad_alloc();
  if (result != modules::GifModule::kEncoded) return std::nullopt;
  return out;
}

}  // namespace folivant
