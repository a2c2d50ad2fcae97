/*
 * Walks a typed page list part by part and hands each chosen page to a callback. Both public
 * functions run ForEachChosenPage twice over the same input, first to count and then to fill a
 * vector reserved to that count. ParsePageRange keeps the page numbers, FillPageRangeList the
 * entries they stand for.
 */
#include "app/page_range.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/value_helpers.h"

namespace folivant {
namespace {

// Calls `emit` with every chosen page number, in order.
template <typename Emit>
void ForEachChosenPage(std::string_view text, int page_count, Emit&& emit) {
  if (page_count <= 0) return;
  std::size_t start = 0;
  // With <=, an empty text or the empty part after a trailing comma is still visited once; start
  // then becomes size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view part = text.substr(start, comma - start);
    // Must advance before the checks below, whose `continue` would otherwise repeat the same part
    // forever.
    start = comma + 1;

    const std::size_t first_dash = part.find('-');
    const std::string_view first = part.substr(0, first_dash);
    const std::string_view last = first_dash == std::string_view::npos ? part : part.substr(part.rfind('-') + 1);
    if (!IsValidLong(first, true) || !IsValidLong(last, true)) continue;
    const std::int32_t a = *ParseLong(first);
    const std::int32_t b = *ParseLong(last);
    if (a > b) continue;
    // For "5-9" and 7 pages the loop gives 5, 6 and 7; for "8-9" it runs no step.
    const std::int64_t stop = std::min<std::int64_t>(b, page_count);
    for (std::int64_t page = a; page <= stop; ++page) emit(static_cast<int>(page));
  }
}

}  // namespace

std::vector<int> ParsePageRange(std::string_view text, int page_count) {
  std::size_t count = 0;
  ForEachChosenPage(text, page_count, [&count](int) { ++count; });
  std::vector<int> chosen;
  chosen.reserve(count);
  ForEachChosenPage(text, page_count, [&chosen](int page) { chosen.push_back(page); });
  return chosen;
}

std::vector<std::string> FillPageRangeList(std::string_view text, const std::vector<std::string>& pages) {
  const int page_count =
      static_cast<int>(std::min<std::size_t>(pages.size(), static_cast<std::size_t>(std::numeric_limits<int>::max())));
  // Counting first costs one more pass over the text but saves regrowing a
  // vector of strings, which dominates for long page lists.
  std::size_t count = 0;
  ForEachChosenPage(text, page_count, [&count](int) { ++count; });
  std::vector<std::string> chosen;
  chosen.reserve(count);
  ForEachChosenPage(text, page_count,
                    [&chosen, &pages](int page) { chosen.push_back(pages[static_cast<std::size_t>(page) - 1]); });
  return chosen;
}

}  // namespace folivant
