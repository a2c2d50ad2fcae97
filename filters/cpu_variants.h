/* Vector variants of the pixel loops.
 *
 * The library is built for the baseline x86-64 (SSE2, two doubles per
 * instruction). The per-pixel double arithmetic runs two to four times
 * faster with AVX2 and AVX-512, so each hot loop is compiled three times
 * from one always-inline body and the export picks the widest variant the
 * processor has when it is called. The arithmetic is the same IEEE double
 * arithmetic in every variant (contraction stays off, so no multiply-add is
 * fused): the results are identical bit for bit.
 *
 * IMFX_VARIANTS(name, (parameters), (arguments)) defines `static void
 * name(int level, parameters)` that runs `name##_body(arguments)` compiled
 * for `level` (from imfx_vector_level(), taken once per export call);
 * the body must be an IMFX_INLINE function returning void.
 *
 * The environment variable IMFX_VECTOR_LEVEL (0 baseline, 1 AVX2,
 * 2 AVX-512) caps the level, so that the tests can check every variant on
 * a machine that has the widest one.
 */
#ifndef FOLIVANT_FILTERS_CPU_VARIANTS_H
#define FOLIVANT_FILTERS_CPU_VARIANTS_H

#include <stdlib.h>

/* The cap from IMFX_VECTOR_LEVEL, or 2 when it is not set. */
static inline int imfx_vector_cap(void) {
  const char* cap = getenv("IMFX_VECTOR_LEVEL");
  if (cap == NULL || cap[0] < '0' || cap[0] > '2' || cap[1] != '\0') return 2;
  return cap[0] - '0';
}

/* IMFX_UNPAREN_ITEMS (a, b) -> a, b */
#define IMFX_UNPAREN_ITEMS(...) __VA_ARGS__

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#define IMFX_TARGET_AVX2 __attribute__((target("avx2")))
#if defined(__clang__)
#define IMFX_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#else
#define IMFX_TARGET_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,prefer-vector-width=512")))
#endif

/* 2: AVX-512, 1: AVX2, 0: baseline. */
static inline int imfx_vector_level(void) {
  int cap = imfx_vector_cap();
  __builtin_cpu_init();
  if (cap >= 2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
    return 2;
  if (cap >= 1 && __builtin_cpu_supports("avx2")) return 1;
  return 0;
}

#define IMFX_VARIANTS(name, params, args)                               \
  static void name##_base params { name##_body args; }                  \
  IMFX_TARGET_AVX2 static void name##_avx2 params { name##_body args; } \
  IMFX_TARGET_AVX512 static void name##_avx512 params { name##_body args; } \
  static void name(int level, IMFX_UNPAREN_ITEMS params) {                    \
    switch (level) {                                                    \
      case 2: name##_avx512 args; break;                                \
      case 1: name##_avx2 args; break;                                  \
      default: name##_base args; break;                                 \
    }                                                                   \
  }

#else

static inline int imfx_vector_level(void) { return 0; }

#define IMFX_VARIANTS(name, params, args) \
  static void name(int level, IMFX_UNPAREN_ITEMS params) { (void)level; name##_body args; }

#endif

#endif
