/* Grey scale, black and white and saturation: one pass, pixel by pixel.
 *
 * Each loop reads a pixel, splits it, computes and writes, with no branch
 * the compiler cannot turn into a select, so the loops vectorise (in the
 * widest variant the processor has, see cpu_variants.h). Every pixel is
 * read before its destination is written, so source and destination may
 * be the same array.
 */
#include "filters/cpu_variants.h"
#include "filters/pixel_rules.h"

IMFX_INLINE void grey_scale_body(int32_t count, const uint32_t* source, uint32_t* destination) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    uint32_t g = (uint32_t)(int32_t)imfx_luminance(imfx_red(rgb), imfx_green(rgb), imfx_blue(rgb));
    destination[i] = g | (g << 8) | (g << 16);
  }
}
IMFX_VARIANTS(grey_scale, (int32_t count, const uint32_t* source, uint32_t* destination),
              (count, source, destination))

IMFX_INLINE void black_white_body(int32_t count, const uint32_t* source, uint32_t* destination) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    /* g = trunc(L) lies in 0..255, so g >= 128 is its bit 7. */
    uint32_t g = (uint32_t)(int32_t)imfx_luminance(imfx_red(rgb), imfx_green(rgb), imfx_blue(rgb));
    destination[i] = (0u - (g >> 7)) & 0x00FFFFFFu;
  }
}
IMFX_VARIANTS(black_white, (int32_t count, const uint32_t* source, uint32_t* destination),
              (count, source, destination))

IMFX_INLINE void saturation_body(int32_t count, const uint32_t* source, double factor,
                                 uint32_t* destination) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t rgb = imfx_unpack(source[i]);
    destination[i] = imfx_saturate(imfx_red(rgb), imfx_green(rgb), imfx_blue(rgb), factor);
  }
}
IMFX_VARIANTS(saturation,
              (int32_t count, const uint32_t* source, double factor, uint32_t* destination),
              (count, source, factor, destination))

int32_t imfx_GreyScale(int32_t guard, int32_t count, const uint32_t* source,
                       uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  grey_scale(imfx_vector_level(), count, source, destination);
  return 1;
}

int32_t imfx_BlackWhite(int32_t guard, int32_t count, const uint32_t* source,
                        uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  black_white(imfx_vector_level(), count, source, destination);
  return 1;
}

int32_t imfx_ChangeSaturation(int32_t guard, int32_t count, const uint32_t* source,
                              double factor, uint32_t* destination) {
  if (guard != FilterCallGuard) return 0;
  saturation(imfx_vector_level(), count, source, factor, destination);
  return 1;
}
