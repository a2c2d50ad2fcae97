#pragma once
// Reader of the slide-show member that the container tool writes
// ("ConfigPresentation.txt"): the wrap-around flag and the display time of
// every page.
//
// Layout: the PresentationBanner() (skipped with everything before its
// first occurrence, when it occurs), then lines ended by CR LF, numbered
// from 0: line 0 is ignored, line 1 is the flag ("0" = no wrap-around,
// anything else = wrap-around), line i + 1 the time of page i in seconds
// (i = 1 to 9999) in the number grammar of ParseDouble (app/value_helpers.h)
// with "." or "," as the decimal separator, whatever the reader's locale
// uses: a member written where the separator is the other one keeps its
// times.
//
// Only the first 10,001 lines are ever split off, and the banner search is
// linear, so a member of any size is read in time linear in its length.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/read_write_file.h"

namespace folivant {

// The shortest time a page is shown, in seconds; shorter times are raised
// to it.
inline constexpr double kMinPageTime = 0.1;

struct SlideshowTimings {
  bool loop_pages = false;
  // Seconds for pages 1 to kMaxPageTimes (9999), at their own index, as
  // ConfigGlobals::PageTimes holds them; element 0 is unused and 0.
  std::vector<double> page_times;
};

// The pure reader over the member's whole text. `page1_time` is the time
// page 1 has now: a page whose line is missing or not a number repeats the
// time of the page before, and page 1 then keeps this one. Times below
// kMinPageTime become kMinPageTime. nullopt when the text has fewer than
// three lines: the member then changes nothing at all.
std::optional<SlideshowTimings> ParseSlideshowTimings(std::string_view text, double page1_time);

// The member's text as the container tool writes it: PresentationBanner(),
// CR LF, the flag ("1" with `loop_pages`, else "0"), then the time of each
// page 1 to `page_count` (at most kMaxPageTimes) from `page_times` (indexed
// from 1, as PageTimes), each as the shortest text that reads back as the
// same value, with the user's decimal separator (FormatDouble). Every line
// ends in CR LF. A page beyond `page_times` repeats the last time given.
std::string FormatSlideshowTimings(bool loop_pages, const std::vector<double>& page_times, int page_count);

// Reads the member bound to `file` as one text, every line (ended at CR or
// CR LF only; a lone LF stays in its line) followed by CR LF, and parses it; nullopt also when the file cannot be read. The caller stores
// the result (PageTimes, LoopPages) and marks the presentation active.
std::optional<SlideshowTimings> ReadSlideshowTimings(const CReadWriteFile& file, double page1_time);

}  // namespace folivant
