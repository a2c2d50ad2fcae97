#pragma once
// The interface of libfolivant_gif.so, the module that holds every call
// into giflib. No exception leaves it; safe from several threads at once.
#include <cstdint>
#include <string>

namespace folivant::modules {

struct GifModule {
  static constexpr int kVersion = 1;
  int version;
  enum Result : int { kEncoded = 0, kFailed = 1, kOutOfMemory = 2 };
  // Writes to `out` a single-frame GIF89a of `width` x `height` pixels
  // (each side 1 to 65,535) whose colours, given as one byte array per
  // channel with rows from the top, are reduced to one palette of at most
  // 256 entries by giflib's median-cut quantizer. `indices` has room for
  // one byte per pixel and receives the palette index of each.
  int (*encode)(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
                const std::uint8_t* blue, std::uint8_t* indices, std::string& out) noexcept;
};

inline constexpr char kGifModuleFile[] = "libfolivant_gif.so";
inline constexpr char kGifModuleEntry[] = "folivant_gif_module";

}  // namespace folivant::modules
