/*
 * Does the page and time arithmetic of a cyclic preview in functions that keep no state.
 * PreloadPages reaches two pages each way, the same window OutsideCacheWindow tests when
 * ChooseSlot looks for a slot to reuse.
 */
#include "printing/slideshow_player_rules.h"

#include <algorithm>
#include <limits>

namespace folivant {

std::vector<int> PreloadPages(int shown, int page_count) {
  std::vector<int> pages;
  for (const int step : {1, -1, 2, -2}) {
    int page = shown + step;
    if (page > page_count) page -= page_count;
    if (page <= 0) page += page_count;
    // Page 1 of 10 gives 2, 10, 3, 9; page 1 of 3 gives 2, 3, 3, 2, so a page can appear twice.
    if (page >= 1 && page <= page_count) pages.push_back(page);
  }
  return pages;
}

bool OutsideCacheWindow(int page, int centre, int page_count) {
  if (page < centre - 2 && page + page_count > centre + 2) return true;
  // With centre 1 of 10, page 9 wraps to -1 and is inside; page 8 wraps to -2 and is outside.
  if (page > centre + 2 && page - page_count < centre - 2) return true;
  return false;
}

int ChooseSlot(const std::array<int, kPlayerSlots>& slot_pages, int centre, int page_count) {
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    const int page = slot_pages[static_cast<std::size_t>(slot)];
    if (page == 0 || OutsideCacheWindow(page, centre, page_count)) return slot;
  }
  return -1;
}

bool TimeIsUp(std::int32_t ticks, int interval_ms, double seconds) {
  // 50 ticks of 100 ms are exactly 5 seconds, not yet enough; 51 are.
  return static_cast<double>(ticks) * interval_ms / 1000.0 > seconds;
}

std::int32_t NextTick(std::int32_t ticks) {
  return ticks < std::numeric_limits<std::int32_t>::max() ? ticks + 1 : ticks;
}

double PlayerPageTime(const std::vector<double>& times, int page) {
  if (times.empty() || page < 1) return 0;
  const std::size_t last = times.size() - 1;
  return times[std::min(static_cast<std::size_t>(page), last)];
}

}  // namespace folivant
