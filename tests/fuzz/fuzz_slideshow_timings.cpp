// Fuzzes the slide-show member reader. The first byte picks the decimal
// separator ("." or ","), the low bits of the second the time page 1 has;
// the rest is the member, with "@P" standing for the presentation banner so
// that the fuzzer reaches the skip. Invariants: a result holds exactly the
// pages' times, every time read is at least the floor, and on small inputs
// the result equals a plain transcription of the rules.
//   scripts/fuzz fuzz_slideshow_timings 600
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_validation.h"
#include "app/value_helpers.h"
#include "containers/container_banners.h"
#include "containers/slideshow_timings.h"
#include "tests/fuzz/fuzz_check.h"

using namespace folivant;

namespace {

using folivant::fuzz::Check;

std::string ExpandBanner(std::string_view input) {
  static const std::string banner = PresentationBanner();
  std::string out;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '@' && i + 1 < input.size() && input[i + 1] == 'P') {
      out += banner;
      ++i;
    } else {
      out += input[i];
    }
  }
  return out;
}

std::optional<SlideshowTimings> Reference(std::string text, double page1_time) {
  const std::string banner = PresentationBanner();
  if (const std::size_t at = text.find(banner); at != std::string::npos) text.erase(0, at + banner.size());
  std::vector<std::string> lines;
  if (!text.empty()) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
  }
  if (lines.size() < 3) return std::nullopt;
  SlideshowTimings t;
  t.loop_pages = lines[1] != "0";
  t.page_times.assign(kMaxPageTimes + 1, 0.0);
  double time = page1_time;
  for (int i = 1; i <= kMaxPageTimes; ++i) {
    if (static_cast<std::size_t>(i) + 1 < lines.size()) {
      // Either separator: the line as it is, else with its first "." or
      // "," read as the locale's separator.
      std::optional<double> seconds = ParseDouble(lines[i + 1]);
      const std::size_t mark = lines[i + 1].find_first_of(".,");
      if (!seconds && mark != std::string::npos) {
        std::string swapped = lines[i + 1];
        swapped.replace(mark, 1, DecimalSeparator());
        seconds = ParseDouble(swapped);
      }
      if (seconds) time = std::max(*seconds, 0.1);
    }
    t.page_times[i] = time;
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ScopedDecimalSeparator locale((data[0] & 1) ? "," : ".");
  const double page1_time = (data[1] & 0x0F) * 0.05;  // 0 to 0.75 s, below and above the floor
  const std::string text = ExpandBanner(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

  const std::optional<SlideshowTimings> t = ParseSlideshowTimings(text, page1_time);
  if (t) {
    Check(t->page_times.size() == static_cast<std::size_t>(kMaxPageTimes) + 1, "not one time per page");
    Check(t->page_times[0] == 0, "element 0 used");
    for (int page = 1; page <= kMaxPageTimes; ++page) {
      const double time = t->page_times[page];
      Check(std::isfinite(time), "time not finite");
      Check(time >= kMinPageTime || time == page1_time, "time below the floor not from page 1");
    }
  }
  if (text.size() <= 16384) {
    const std::optional<SlideshowTimings> expected = Reference(text, page1_time);
    Check(t.has_value() == expected.has_value(), "counted differently from the plain rules");
    if (t) {
      Check(t->loop_pages == expected->loop_pages, "flag differs from the plain rules");
      Check(t->page_times == expected->page_times, "times differ from the plain rules");
    }
  }
  return 0;
}
