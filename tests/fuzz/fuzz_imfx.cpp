// Every imfx export on a small image with arguments taken from the input:
// raw doubles (NaN, infinities, huge values), any 32-bit integers. Buffers
// are exactly as large as the sides say, so a read or write outside the
// picture is caught by the address sanitizer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/imfx.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    T value{};
    std::size_t n = sizeof(T) < size_ - pos_ ? sizeof(T) : size_ - pos_;
    std::memcpy(&value, data_ + pos_, n);
    pos_ += n;
    return value;
  }
  std::size_t left() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const int w = 1 + in.Take<std::uint8_t>() % 48;
  const int h = 1 + in.Take<std::uint8_t>() % 48;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  const double d[8] = {in.Take<double>(), in.Take<double>(), in.Take<double>(), in.Take<double>(),
                       in.Take<double>(), in.Take<double>(), in.Take<double>(), in.Take<double>()};
  const std::int32_t k[5] = {in.Take<std::int32_t>(), in.Take<std::int32_t>(), in.Take<std::int32_t>(),
                             in.Take<std::int32_t>(), in.Take<std::int32_t>()};
  std::vector<std::uint32_t> src(n), dst(n);
  for (std::size_t i = 0; i < n && in.left() > 0; ++i) src[i] = in.Take<std::uint32_t>();
  const std::int32_t g = FilterCallGuard;
  const auto count = static_cast<std::int32_t>(n);

  imfx_Rotate(g, 1 + (k[0] & 3), w, h, src.data(), dst.data());
  imfx_GreyScale(g, count, src.data(), dst.data());
  imfx_BlackWhite(g, count, src.data(), dst.data());
  imfx_ChangeSaturation(g, count, src.data(), d[0], dst.data());
  imfx_Smooth(g, k[0] % 24, w, h, src.data(), dst.data());
  imfx_SmoothMin(g, w, h, src.data(), k[1], dst.data());
  imfx_NormalizeColorsBrightSaturation(g, d[0], k[1], d[1], d[2], d[3], d[4], count, src.data(),
                                       dst.data());
  imfx_AverageBackColour(g, d[5], d[6], d[7], w, h, src.data());
  std::int32_t nw = 0, nh = 0;
  const std::int32_t scan_count = k[2] % 64;  // the walks repeat per scan line; keep runs short
  if (imfx_CropMarg(g, w, h, src.data(), d[0], d[1], scan_count, k[3], k[4], d[2], d[3], d[4],
                    k[0], &nw, &nh, dst.data()) == 1) {
    if (nw < 1 || nh < 1 || nw > w || nh > h) __builtin_trap();
  }
  return 0;
}
