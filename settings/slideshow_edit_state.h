#pragma once
// The slide show being prepared for a new container: the times and the
// wrap-around flag that the time editor edits and the container writer
// stores, and the two flags of the editing episode.
#include <vector>

#include "app/config_validation.h"

namespace folivant {

struct SlideshowEditGlobals {
  // Seconds for pages 1 to kMaxPageTimes, at their own index (element 0 is
  // unused). Elements beyond the document's page count keep what they held.
  std::vector<double> EditedPageTimes = std::vector<double>(kMaxPageTimes + 1, 0.0);
  // Wrap-around of the slide show being prepared; never reset between two
  // containers.
  bool EditedLoopPages = false;
  // The description dialog runs the editor now.
  bool EditingSlideshow = false;
  // The editor was left with Cancel or Esc.
  bool SlideshowEditCancelled = false;
};

// The program's one set.
SlideshowEditGlobals& GetSlideshowEditGlobals();

// Pages of a document of `page_count` pages that have a time of their own:
// at most kMaxPageTimes. Later pages take the last page's time in the slide
// show, so no table is ever indexed past its end.
int TimedPageCount(int page_count);

// The editor's start: pages 1 to TimedPageCount(page_count) take the time
// `globals.PageTimes` gives them.
void LoadEditedPageTimes(SlideshowEditGlobals& edit, const ConfigGlobals& globals, int page_count);

// A common interval: every timed page of the document takes `seconds`.
void SetEveryEditedPageTime(SlideshowEditGlobals& edit, int page_count, double seconds);

}  // namespace folivant
