#pragma once
// The page the filter benchmarks work on, 4000 x 6000 pixels (24 MP) in the
// filter library's 0x00RRGGBB form: paper-coloured margins, a block of
// text-like noise and a picture with smooth gradients. Made once.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace folivant::bench {

inline constexpr int kFilterPageWidth = 4000, kFilterPageHeight = 6000;

inline const std::vector<std::uint32_t>& FilterTestPagePixels() {
  static const std::vector<std::uint32_t> pixels = [] {
    constexpr int w = kFilterPageWidth, h = kFilterPageHeight;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, 0x00F2EEE4);
    std::mt19937 rnd(1);
    for (int y = 300; y < h - 300; ++y)
      for (int x = 250; x < w - 250; ++x) {
        std::uint32_t& p = px[static_cast<std::size_t>(y) * w + x];
        if (y < h / 2) p = (rnd() % 5 == 0) ? 0x00101010 : 0x00F2EEE4;
        else p = ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | ((x + y) & 0xFF);
      }
    return px;
  }();
  return pixels;
}

}  // namespace folivant::bench
