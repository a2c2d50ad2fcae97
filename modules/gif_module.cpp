// libfolivant_gif.so: the program's calls into giflib.
#include "modules/gif_module.h"

#include <gif_lib.h>

#include <memory>
#include <new>

namespace folivant::modules {
namespace {

// Turns three colour channels into a GIF held in a string. Encode empties the string and calls
// EncodeChannels, which has giflib choose a palette and fill in the indices, then writes screen
// description, image description and rows in that order. giflib passes its output to AppendBytes,
// which finds the string through UserData.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                   static_cast<std::size_t>(length));
  return length;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

bool EncodeChannels(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
                    const std::uint8_t* blue, std::uint8_t* indices, std::string& out) {
  // Goes in as the most colours allowed and may come back lower; the map itself keeps its 256
  // entries.
  int palette_size = 256;
  std::unique_ptr<ColorMapObject, MapDeleter> palette(GifMakeMapObject(palette_size, nullptr));
  if (!palette) return false;
  // The quantizer only reads the channels, though its signature is not const.
  if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &palette_size,
                        const_cast<GifByteType*>(red), const_cast<GifByteType*>(green),
                        const_cast<GifByteType*>(blue), indices,
                        palette->Colors) == GIF_ERROR)
    return false;

  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
  if (gif == nullptr) return false;
  EGifSetGifVersion(gif, true);
  // The palette is written as the global one; the image's null map makes it use that.
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, palette.get()) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
  // The offset is widened before multiplying: row 40,000 at width 60,000 starts at 2,400,000,000,
  // beyond a 32-bit int.
  for (int y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                     width) != GIF_ERROR;
  // Closing writes the trailer and releases the giflib object, so it runs after a failed write
  // too.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  return ok;
}

int Encode(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
           const std::uint8_t* blue, std::uint8_t* indices, std::string& out) noexcept {
  try {
    out.clear();
    return EncodeChannels(width, height, red, green, blue, indices, out) ? GifModule::kEncoded
                                                                         : GifModule::kFailed;
  } catch (const std::bad_alloc&) {
    return GifModule::kOutOfMemory;
  } catch (...) {
    return GifModule::kFailed;
  }
}

constexpr GifModule kTable = {GifModule::kVersion, Encode};

}  // namespace
}  // namespace folivant::modules

extern "C" __attribute__((visibility("default"))) const folivant::modules::GifModule*
folivant_gif_module() {
  return &folivant::modules::kTable;
}
