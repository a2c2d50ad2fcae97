#pragma once
// The arithmetic of the slide-show preview player: which pages it preloads
// around the page shown, which of its five cache slots a new page takes,
// when a page's time is up, and each page's time.
#include <array>
#include <cstdint>
#include <vector>

namespace folivant {

inline constexpr int kPlayerSlots = 5;
inline constexpr int kPlayerTickMs = 100;

// The pages preloaded around page `shown` of a document of `page_count`
// pages, in loading order: shown + 1, shown - 1, shown + 2, shown - 2. Each
// wraps once around the ends of the document (also when the show does not
// loop); a page still outside 1 to page_count after its wrap is left out.
std::vector<int> PreloadPages(int shown, int page_count);

// Page `page` lies outside the cache window of two pages on each side of
// `centre`, the window wrapping around the ends of the document.
bool OutsideCacheWindow(int page, int centre, int page_count);

// The slot a page not in the cache goes to: the first (from slot 0) that is
// free (page 0) or holds a page outside the window around `centre`; -1 when
// none is.
int ChooseSlot(const std::array<int, kPlayerSlots>& slot_pages, int centre, int page_count);

// The page's time is up after `ticks` ticks of `interval_ms`: strictly more
// than `seconds` have been counted.
bool TimeIsUp(std::int32_t ticks, int interval_ms, double seconds);

// One more tick; the count stops at its largest value instead of wrapping
// round, so a page left on screen indefinitely never starts counting anew.
std::int32_t NextTick(std::int32_t ticks);

// The time of `page` in `times` (index = page). A page past the table's
// end takes the time of the table's last page, as the slide show does.
double PlayerPageTime(const std::vector<double>& times, int page);

}  // namespace folivant
