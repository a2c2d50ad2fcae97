// Typed page lists and numbers from arbitrary bytes. The first byte picks the
// page count and the decimal separator; the rest is the typed text.
// Invariants: every chosen page exists, entries match their pages, the
// output is bounded by parts x pages, and the two number readers agree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_range.h"
#include "app/value_helpers.h"

using namespace folivant;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int page_count = data[0] & 0x3F;
  ScopedDecimalSeparator locale((data[0] & 0x40) ? "," : ".");
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string> pages;
  for (int i = 1; i <= page_count; ++i) pages.push_back(std::to_string(i));

  const std::vector<int> chosen = ParsePageRange(text, page_count);
  const std::vector<std::string> entries = FillPageRangeList(text, pages);
  Check(chosen.size() == entries.size());
  std::size_t parts = 1;
  for (char c : text) parts += c == ',';
  Check(chosen.size() <= parts * static_cast<std::size_t>(page_count));
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    Check(chosen[i] >= 1 && chosen[i] <= page_count);
    Check(entries[i] == pages[static_cast<std::size_t>(chosen[i]) - 1]);
  }

  const std::optional<std::int32_t> whole = ParseLong(text);
  const std::optional<double> real = ParseDouble(text);
  Check(IsValidLong(text, false) == whole.has_value());
  Check(IsValidDouble(text) == real.has_value());
  if (whole) {
    Check(real.has_value());
    // The whole number is the real one rounded (the double may itself be
    // rounded in its last place).
    Check(std::fabs(*real - *whole) <= 0.5 + std::fabs(*real) * 1e-15);
    Check(IsValidLong(text, true) == (*whole > 0));
  }
  if (real) {
    Check(std::isfinite(*real));
    Check(ParseDouble(FormatDouble(*real)) == *real);
  }
  return 0;
}
