/*
 * Fills the one process-wide editing set with page times, either copied from the configuration or
 * all equal, with TimedPageCount bounding both loops.
 */
#include "settings/slideshow_edit_state.h"

#include <algorithm>

namespace folivant {

SlideshowEditGlobals& GetSlideshowEditGlobals() {
  static SlideshowEditGlobals globals;
  return globals;
}

// A negative count becomes 0, so the loops below then change nothing.
int TimedPageCount(int page_count) { return std::clamp(page_count, 0, kMaxPageTimes); }

void LoadEditedPageTimes(SlideshowEditGlobals& edit, const ConfigGlobals& globals, int page_count) {
  const int pages = TimedPageCount(page_count);
  for (int page = 1; page <= pages; ++page) edit.EditedPageTimes[page] = globals.PageTimes[page];
}

void SetEveryEditedPageTime(SlideshowEditGlobals& edit, int page_count, double seconds) {
  const int pages = TimedPageCount(page_count);
  for (int page = 1; page <= pages; ++page) edit.EditedPageTimes[page] = seconds;
}

}  // namespace folivant
