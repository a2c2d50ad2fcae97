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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
/* The saturation written with the processor's instructions: the compiler
 * keeps the NaN-exact selects of imfx_channel as compare and blend pairs,
 * which doubles the work of the clamps. Here min(255, v) limits the top
 * (a NaN v comes through as NaN, since min returns its second operand when
 * one is NaN); the truncating conversion turns NaN and everything below
 * -2^31 into -2^31; an integer max with 0 then limits the bottom. So each
 * channel is trunc(v) limited to 0..255 and a NaN gives 0, as in
 * imfx_channel; the other steps are the same double operations in the same
 * order as imfx_saturate. */
#include <immintrin.h>

IMFX_TARGET_AVX512 static void saturation_avx512(int32_t count, const uint32_t* source,
                                                 double factor, uint32_t* destination) {
  const __m256i one_top = _mm256_set1_epi32(0x01000000), two_top = _mm256_set1_epi32(0x02000000);
  const __m256i low24 = _mm256_set1_epi32(0x00FFFFFF), byte = _mm256_set1_epi32(0xFF);
  const __m512d kr = _mm512_set1_pd(0.222), kb = _mm512_set1_pd(0.071), kg = _mm512_set1_pd(0.707);
  const __m512d f = _mm512_set1_pd(factor), top = _mm512_set1_pd(255.0);
  const __m256i zero_i = _mm256_setzero_si256();
  int32_t i = 0;
  for (; count - i >= 8; i += 8) {
    __m256i p = _mm256_loadu_si256((const __m256i*)(source + i));
    __mmask8 keep = _mm256_cmplt_epu32_mask(_mm256_add_epi32(p, one_top), two_top);
    __m256i white_or_black = _mm256_andnot_si256(_mm256_srai_epi32(p, 31), low24);
    __m256i rgb = _mm256_mask_blend_epi32(keep, white_or_black, _mm256_and_si256(p, low24));
    __m512d r = _mm512_cvtepi32_pd(_mm256_srli_epi32(rgb, 16));
    __m512d g = _mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(rgb, 8), byte));
    __m512d b = _mm512_cvtepi32_pd(_mm256_and_si256(rgb, byte));
    __m512d l = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(kr, r), _mm512_mul_pd(kb, b)),
                              _mm512_mul_pd(kg, g));
    __m512d r2 = _mm512_add_pd(r, _mm512_mul_pd(_mm512_sub_pd(r, l), f));
    __m512d g2 = _mm512_add_pd(g, _mm512_mul_pd(_mm512_sub_pd(g, l), f));
    __m512d b2 = _mm512_add_pd(b, _mm512_mul_pd(_mm512_sub_pd(b, l), f));
    __m256i ri = _mm256_max_epi32(_mm512_cvttpd_epi32(_mm512_min_pd(top, r2)), zero_i);
    __m256i gi = _mm256_max_epi32(_mm512_cvttpd_epi32(_mm512_min_pd(top, g2)), zero_i);
    __m256i bi = _mm256_max_epi32(_mm512_cvttpd_epi32(_mm512_min_pd(top, b2)), zero_i);
    __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(ri, 16), _mm256_slli_epi32(gi, 8)), bi);
    _mm256_storeu_si256((__m256i*)(destination + i), out);
  }
  saturation_body(count - i, source + i, factor, destination + i);
}

IMFX_TARGET_AVX2 static void saturation_avx2(int32_t count, const uint32_t* source,
                                             double factor, uint32_t* destination) {
  const __m128i one_top = _mm_set1_epi32(0x01000000);
  const __m128i sign = _mm_set1_epi32((int32_t)0x80000000u);
  const __m128i two_top_signed = _mm_set1_epi32((int32_t)(0x02000000u ^ 0x80000000u));
  const __m128i low24 = _mm_set1_epi32(0x00FFFFFF), byte = _mm_set1_epi32(0xFF);
  const __m256d kr = _mm256_set1_pd(0.222), kb = _mm256_set1_pd(0.071), kg = _mm256_set1_pd(0.707);
  const __m256d f = _mm256_set1_pd(factor), top = _mm256_set1_pd(255.0);
  const __m128i zero_i = _mm_setzero_si128();
  int32_t i = 0;
  for (; count - i >= 4; i += 4) {
    __m128i p = _mm_loadu_si128((const __m128i*)(source + i));
    /* Unsigned p + 0x01000000 < 0x02000000, as a signed compare. */
    __m128i keep = _mm_cmplt_epi32(_mm_xor_si128(_mm_add_epi32(p, one_top), sign), two_top_signed);
    __m128i white_or_black = _mm_andnot_si128(_mm_srai_epi32(p, 31), low24);
    __m128i rgb = _mm_blendv_epi8(white_or_black, _mm_and_si128(p, low24), keep);
    __m256d r = _mm256_cvtepi32_pd(_mm_srli_epi32(rgb, 16));
    __m256d g = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(rgb, 8), byte));
    __m256d b = _mm256_cvtepi32_pd(_mm_and_si128(rgb, byte));
    __m256d l = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(kr, r), _mm256_mul_pd(kb, b)),
                              _mm256_mul_pd(kg, g));
    __m256d r2 = _mm256_add_pd(r, _mm256_mul_pd(_mm256_sub_pd(r, l), f));
    __m256d g2 = _mm256_add_pd(g, _mm256_mul_pd(_mm256_sub_pd(g, l), f));
    __m256d b2 = _mm256_add_pd(b, _mm256_mul_pd(_mm256_sub_pd(b, l), f));
    __m128i ri = _mm_max_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(top, r2)), zero_i);
    __m128i gi = _mm_max_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(top, g2)), zero_i);
    __m128i bi = _mm_max_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(top, b2)), zero_i);
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(ri, 16), _mm_slli_epi32(gi, 8)), bi);
    _mm_storeu_si128((__m128i*)(destination + i), out);
  }
  saturation_body(count - i, source + i, factor, destination + i);
}

static void saturation(int level, int32_t count, const uint32_t* source, double factor,
                       uint32_t* destination) {
  if (level == 2) saturation_avx512(count, source, factor, destination);
  else if (level == 1) saturation_avx2(count, source, factor, destination);
  else saturation_body(count, source, factor, destination);
}
#else
static void saturation(int level, int32_t count, const uint32_t* source, double factor,
                       uint32_t* destination) {
  (void)level;
  saturation_body(count, source, factor, destination);
}
#endif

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
