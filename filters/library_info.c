/* The exports that only answer a constant. */
#include "filters/imfx.h"

int32_t imfx_GetVersion(void) { return ImfxVersion; }

int32_t imfx_TestLibrary(void) { return 1; }

/* Kept for callers that probe the library by this name; it reads nothing
 * and is not the load-time entry point (loading runs no code of ours). */
int32_t LibMain(int32_t a, int32_t b, int32_t c, int32_t d) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  return 1;
}
