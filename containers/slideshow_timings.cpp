#include "containers/slideshow_timings.h"

#include "app/config_validation.h"
#include "app/line_split.h"
#include "app/value_helpers.h"
#include "containers/container_banners.h"
#include "containers/member_text.h"

namespace folivant {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Line 0, the flag, and one line per page.
constexpr std::size_t kLinesUsed = 2 + static_cast<std::size_t>(kMaxPageTimes);

// The text's pieces between CR LF, as far as the first `max_lines`. An
// empty text has no piece; otherwise n line ends give n + 1 pieces, the
// last one empty when the text ends in CR LF.
std::vector<std::string_view> SplitLines(std::string_view text, std::size_t max_lines) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  while (lines.size() < max_lines) {
    const std::size_t end = text.find(kLineEnd, start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

// A time in the number grammar with either "." or "," before its fraction.
std::optional<double> ParseTime(std::string_view line) {
  if (std::optional<double> seconds = ParseDouble(line)) return seconds;
  const std::size_t mark = line.find_first_of(".,");
  if (mark == std::string_view::npos) return std::nullopt;
  std::string swapped(line);
  swapped.replace(mark, 1, DecimalSeparator());
  return ParseDouble(swapped);
}

}  // namespace

std::string FormatSlideshowTimings(bool loop_pages, const std::vector<double>& page_times, int page_count) {
  std::string text = PresentationBanner();
  text += kLineEnd;
  text += loop_pages ? "1" : "0";
  text += kLineEnd;
  const int pages = page_count < kMaxPageTimes ? page_count : kMaxPageTimes;
  double time = kMinPageTime;
  for (int page = 1; page <= pages; ++page) {
    if (static_cast<std::size_t>(page) < page_times.size()) time = page_times[static_cast<std::size_t>(page)];
    text += FormatDouble(time);
    text += kLineEnd;
  }
  return text;
}

std::optional<SlideshowTimings> ParseSlideshowTimings(std::string_view text, double page1_time) {
  const std::string banner = PresentationBanner();
  if (const std::size_t at = FindText(text, banner); at != std::string_view::npos) {
    text.remove_prefix(at + banner.size());
  }
  const std::vector<std::string_view> lines = SplitLines(text, kLinesUsed);
  if (lines.size() < 3) return std::nullopt;

  SlideshowTimings timings;
  timings.loop_pages = lines[1] != "0";
  timings.page_times.assign(static_cast<std::size_t>(kMaxPageTimes) + 1, 0.0);
  double time = page1_time;
  for (std::size_t page = 1; page <= static_cast<std::size_t>(kMaxPageTimes); ++page) {
    if (page + 1 < lines.size()) {
      if (const std::optional<double> seconds = ParseTime(lines[page + 1])) {
        time = *seconds < kMinPageTime ? kMinPageTime : *seconds;
      }
    }
    timings.page_times[page] = time;
  }
  return timings;
}

std::optional<SlideshowTimings> ReadSlideshowTimings(const CReadWriteFile& file, double page1_time) {
  // The member's own line rule: only a carriage return ends a line (a lone
  // line feed stays in the line's text), unlike the stored list files.
  std::string content;
  if (!file.b_GetFileContent(content)) return std::nullopt;
  return ParseSlideshowTimings(WithCrLfLineEnds(content, LineEnds::kCarriageReturn), page1_time);
}

}  // namespace folivant
