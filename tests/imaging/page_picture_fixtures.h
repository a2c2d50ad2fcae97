#pragma once
// Pictures and filter libraries shared by the imaging tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

namespace folivant::testing {

// The library as built: beside the program's executable, one folder up from
// the test programs.
inline std::string BuiltFilterLibrary() {
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path().parent_path() / "libimfx.so").string();
}

// Candidates of a library that is not installed anywhere.
inline std::vector<std::string> AbsentFilterLibrary() {
  return {"/nonexistent/libimfx.so", "libimfx-that-is-not-installed.so"};
}

// An RGB32 picture of `width` x `height` from 0x00RRGGBB values, rows from
// the top.
inline QImage PictureOf(int width, int height, const std::vector<std::uint32_t>& pixels) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, 0xFF000000u | pixels[static_cast<std::size_t>(y) * width + x]);
  return picture;
}

// The picture's pixels as 0x00RRGGBB values, rows from the top.
inline std::vector<std::uint32_t> PixelsOf(const QImage& picture) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) pixels.push_back(picture.pixel(x, y) & 0x00FFFFFFu);
  return pixels;
}

// A page-like picture with gradients, saturated patches and fine detail, so
// that every colour filter changes it.
inline QImage ColourfulPage(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t r = (x * 255 / (width - 1)) & 0xFF;
      const std::uint32_t g = ((y * 255 / (height - 1)) ^ ((x % 3) * 40)) & 0xFF;
      const std::uint32_t b = ((x + y) % 4 == 0) ? 0xE0 : 0x30 + ((x * y) % 90);
      pixels.push_back(r << 16 | g << 8 | b);
    }
  return PictureOf(width, height, pixels);
}

}  // namespace folivant::testing
