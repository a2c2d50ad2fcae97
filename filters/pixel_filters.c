/* Grey scale, black and white and saturation: one pass, pixel by pixel.
 *
 * Each loop reads a pixel, splits it, computes and writes, with no branch
 * the compiler cannot turn into a select, so the loops vectorise. Every
 * pixel is read before its destination is written, so source and
 * destination may be the same array.
 */
#include "filters/pixel_rules.h"

int32_t imfx_GreyScale(int32_t guard, int32_t count, const uint32_t* source,
                       uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    int32_t g = (int32_t)imfx_luminance(imfx_red(rgb), imfx_green(rgb), imfx_blue(rgb));
    destination[i] = (uint32_t)g * 0x010101u;
  }
  return 1;
}

int32_t imfx_BlackWhite(int32_t guard, int32_t count, const uint32_t* source,
                        uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    /* trunc(L) >= 128 exactly when L >= 128, since L is never negative. */
    double l = imfx_luminance(imfx_red(rgb), imfx_green(rgb), imfx_blue(rgb));
    destination[i] = l >= 128.0 ? 0x00FFFFFFu : 0u;
  }
  return 1;
}

int32_t imfx_ChangeSaturation(int32_t guard, int32_t count, const uint32_t* source,
                              double factor, uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    destination[i] = imfx_saturate(imfx_red(rgb), imfx_green(rgb), imfx_blue(rgb), factor);
  }
  return 1;
}
