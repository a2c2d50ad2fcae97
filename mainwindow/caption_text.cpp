#include "mainwindow/caption_text.h"

#include <cmath>
#include <vector>

#include "app/value_helpers.h"
#include "platform/rounding.h"

namespace folivant {
namespace {

std::string Percent(double factor) {
  const auto rounded = platform::RoundHalfEvenToInt64(factor * 100.0);
  return std::to_string(rounded.value_or(0));
}

std::string Padded(int number, std::size_t digits) {
  std::string text = std::to_string(number);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

// Pieces of a text split at blanks, NUL characters counting as blanks (a
// stored picture date ends in them).
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == ' ' || c == '\0') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

}  // namespace

bool CaptionShowsPair(const CaptionPageState& pages) {
  return pages.double_page && pages.second != -1 && pages.second <= pages.count &&
         !(pages.first_page_alone && pages.page == 1);
}

CaptionNames ComposeCaptionNames(const CaptionPageState& pages, std::string_view container,
                                 const std::function<std::string(int)>& page_name,
                                 const std::function<std::string(int)>& page_date) {
  CaptionNames out;
  std::string prefix = container.empty() ? std::string() : std::string(container) + " \\ ";
  if (CaptionShowsPair(pages)) {
    const int first = pages.manga ? pages.second : pages.page;
    const int second = pages.manga ? pages.page : pages.second;
    out.name = prefix + page_name(first) + "-" + page_name(second);
    if (page_date) out.date_part = "    " + page_date(first) + " / " + page_date(second);
  } else {
    out.name = prefix + page_name(pages.page);
    if (page_date) out.date_part = "    " + page_date(pages.page);
  }
  return out;
}

std::string CaptionPagesPart(const CaptionPageState& pages) {
  const std::string count = "/" + std::to_string(pages.count);
  if (!CaptionShowsPair(pages)) return "  " + std::to_string(pages.page) + count;
  const int first = pages.manga ? pages.second : pages.page;
  const int second = pages.manga ? pages.page : pages.second;
  return "  " + std::to_string(first) + "-" + std::to_string(second) + count;
}

std::string CaptionZoomPart(double zoom_width, double zoom_height) {
  if (zoom_height != zoom_width) return " (" + Percent(zoom_width) + "% " + Percent(zoom_height) + "%)";
  return " (" + Percent(zoom_width) + "%)";
}

std::string FormatCaptionDate(std::string_view date_text) {
  const std::vector<std::string> pieces = SplitAtBlanks(date_text);
  if (pieces.empty()) return "";
  std::string joined = pieces[0];
  for (char& c : joined) {
    if (c == ':') c = '-';
  }
  if (pieces.size() > 1) joined += " " + pieces[1];
  // The picture's own date ("2012-05-17 14:03:09" once the colons are
  // dashes), or the file's date that stands in for a missing one, written
  // in the user's short date with seconds.
  for (const std::string& pattern :
       {std::string("yyyy-mm-dd hh:nn:ss"), std::string("yyyy-mm-dd"), GetShortDateFormat("hh:nn:ss")}) {
    if (const auto when = ParseDateTimeText(pattern, joined)) return FormatDateTime(GetShortDateFormat("hh:nn"), *when);
  }
  return joined;
}

std::string PageBadgeText(int page, int second, int count, bool double_page, bool manga) {
  const std::size_t digits = count < 10 ? 1 : count < 100 ? 2 : count < 1000 ? 3 : 4;
  std::string numbers = Padded(page, digits);
  if (double_page && second != -1 && page < count) {
    numbers = manga ? Padded(second, digits) + "-" + Padded(page, digits) : numbers + "-" + Padded(second, digits);
  }
  return " " + numbers + "/" + std::to_string(count) + " ";
}

}  // namespace folivant
