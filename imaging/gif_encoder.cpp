#include "imaging/gif_encoder.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace folivant {
namespace {

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                   static_cast<std::size_t>(length));
  return length;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

std::optional<std::string> EncodeGif(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  // A conversion that could not get its memory gives a null picture, and a
  // GIF holds sides of at most 65,535: either would be written as a broken
  // file over the reader's own.
  if (rgb.isNull() || rgb.width() > 0xFFFF || rgb.height() > 0xFFFF) return std::nullopt;
  const int width = rgb.width(), height = rgb.height();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < width; ++x, ++at) {
      red[at] = static_cast<GifByteType>(qRed(row[x]));
      green[at] = static_cast<GifByteType>(qGreen(row[x]));
      blue[at] = static_cast<GifByteType>(qBlue(row[x]));
    }
  }

  int palette_size = 256;
  std::unique_ptr<ColorMapObject, MapDeleter> palette(GifMakeMapObject(palette_size, nullptr));
  if (!palette) return std::nullopt;
  if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &palette_size,
                        red.data(), green.data(), blue.data(), indices.data(),
                        palette->Colors) == GIF_ERROR)
    return std::nullopt;

  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
  if (gif == nullptr) return std::nullopt;
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, palette.get()) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                     width) != GIF_ERROR;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace folivant
