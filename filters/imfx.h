/* The imfx filter library: plain C exports over 32-bit pixel arrays.
 *
 * A pixel is 0x00RRGGBB (bytes blue, green, red, top in memory); an image is
 * width x height pixels, rows from the top, no gap between rows. The caller
 * owns every array; the library reads the source, writes the destination
 * and keeps nothing between calls.
 *
 * Every export that takes pixels first compares its guard argument with
 * FilterCallGuard. A call with a wrong guard, with sides whose product does
 * not fit a 32-bit count, or whose work buffer cannot be allocated writes
 * nothing and returns 0.
 *
 * The program binds these exports with dlsym by name; the typedefs below are
 * the shapes it binds them to.
 */
#ifndef FOLIVANT_FILTERS_IMFX_H
#define FOLIVANT_FILTERS_IMFX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(IMFX_BUILDING_LIBRARY)
#define IMFX_EXPORT __attribute__((visibility("default")))
#else
#define IMFX_EXPORT
#endif

/* The number the program passes first in every pixel call. */
enum { FilterCallGuard = 0x58464D49 };

/* The value imfx_GetVersion answers (library version 1.0.0.7). */
enum { ImfxVersion = 107 };

IMFX_EXPORT int32_t imfx_GetVersion(void);
IMFX_EXPORT int32_t imfx_TestLibrary(void);
IMFX_EXPORT int32_t LibMain(int32_t a, int32_t b, int32_t c, int32_t d);

/* kind 1: quarter turn anticlockwise, 2: quarter turn clockwise, 3: half turn. */
IMFX_EXPORT int32_t imfx_Rotate(int32_t guard, int32_t kind, int32_t width, int32_t height,
                                const uint32_t* source, uint32_t* destination);
IMFX_EXPORT int32_t imfx_GreyScale(int32_t guard, int32_t count, const uint32_t* source,
                                   uint32_t* destination);
IMFX_EXPORT int32_t imfx_BlackWhite(int32_t guard, int32_t count, const uint32_t* source,
                                    uint32_t* destination);
IMFX_EXPORT int32_t imfx_ChangeSaturation(int32_t guard, int32_t count, const uint32_t* source,
                                          double factor, uint32_t* destination);

IMFX_EXPORT int32_t imfx_Smooth(int32_t guard, int32_t radius, int32_t width, int32_t height,
                                const uint32_t* source, uint32_t* destination);
IMFX_EXPORT int32_t imfx_SmoothMin(int32_t guard, int32_t width, int32_t height,
                                   const uint32_t* source, int32_t centreWeight,
                                   uint32_t* destination);

IMFX_EXPORT int32_t imfx_NormalizeColorsBrightSaturation(
    int32_t guard, double contrast, int32_t brightness, double saturation, double lowCut,
    double highCut, double maxGain, int32_t count, const uint32_t* source, uint32_t* destination);
IMFX_EXPORT int32_t imfx_NormalizeColors(int32_t guard, double contrast, double lowCut,
                                         double highCut, double maxGain, int32_t count,
                                         const uint32_t* source, uint32_t* destination);
IMFX_EXPORT int32_t imfx_NormalizeColorsBright(int32_t guard, double contrast, int32_t brightness,
                                               double lowCut, double highCut, double maxGain,
                                               int32_t count, const uint32_t* source,
                                               uint32_t* destination);

/* Returns the colour 0x00RRGGBB, or 0. */
IMFX_EXPORT int32_t imfx_AverageBackColour(int32_t guard, double band, double inset,
                                           double tolerance, int32_t width, int32_t height,
                                           const uint32_t* pixels);

/* Returns 1 when a cropped image was written, 0 when nothing is cut. */
IMFX_EXPORT int32_t imfx_CropMarg(int32_t guard, int32_t width, int32_t height,
                                  const uint32_t* source, double scanStart, double scanSpread,
                                  int32_t scanCount, int32_t minSteps, int32_t keepPixels,
                                  double stepFraction, double blockFraction, double threshold,
                                  int32_t edgeFactor, int32_t* newWidth, int32_t* newHeight,
                                  uint32_t* destination);

/* Shapes the program binds the exports to. */
typedef int32_t (*imfx_GetVersion_fn)(void);
typedef int32_t (*imfx_TestLibrary_fn)(void);
typedef int32_t (*imfx_Rotate_fn)(int32_t, int32_t, int32_t, int32_t, const uint32_t*, uint32_t*);
typedef int32_t (*imfx_GreyScale_fn)(int32_t, int32_t, const uint32_t*, uint32_t*);
typedef int32_t (*imfx_BlackWhite_fn)(int32_t, int32_t, const uint32_t*, uint32_t*);
typedef int32_t (*imfx_ChangeSaturation_fn)(int32_t, int32_t, const uint32_t*, double, uint32_t*);
typedef int32_t (*imfx_Smooth_fn)(int32_t, int32_t, int32_t, int32_t, const uint32_t*, uint32_t*);
typedef int32_t (*imfx_NormalizeColorsBrightSaturation_fn)(int32_t, double, int32_t, double,
                                                           double, double, double, int32_t,
                                                           const uint32_t*, uint32_t*);
typedef int32_t (*imfx_AverageBackColour_fn)(int32_t, double, double, double, int32_t, int32_t,
                                             const uint32_t*);
typedef int32_t (*imfx_CropMarg_fn)(int32_t, int32_t, int32_t, const uint32_t*, double, double,
                                    int32_t, int32_t, int32_t, double, double, double, int32_t,
                                    int32_t*, int32_t*, uint32_t*);

#ifdef __cplusplus
}
#endif

#endif
