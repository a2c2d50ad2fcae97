#pragma once
// The texts that tell the reader what is on screen: the pieces of the main
// window's caption (names, page numbers, zoom, the date a loose picture was
// taken) and the page-number badge of full screen. Plain text arithmetic;
// the window fits the caption to its title bar and shows the badge.
#include <functional>
#include <string>
#include <string_view>

namespace folivant {

struct CaptionPageState {
  int page = 0;          // the first shown page (1-based)
  int second = -1;       // the other page of a pair, -1 for none
  int count = 0;         // pages of the document
  bool double_page = false;       // menuDoublePage
  bool manga = false;             // MenuMangaDoublePage: the second page is named first
  bool first_page_alone = false;  // line 81 not "0"
};

// A pair is named when double page is on, the second page exists within the
// count, and the first page is not page 1 shown alone.
bool CaptionShowsPair(const CaptionPageState& pages);

struct CaptionNames {
  // "<container> \ <page>" or "<container> \ <first>-<second>", or the page
  // names alone when there is no container.
  std::string name;
  // Blank, or four blanks and the date taken (" / " between two dates).
  std::string date_part;
};

// The caption's name part. `container` is the container's file name (empty
// for loose pictures and PDF). `page_name` names a page by number; `page_date`
// gives its formatted date taken and is null when no date is shown.
CaptionNames ComposeCaptionNames(const CaptionPageState& pages, std::string_view container,
                                 const std::function<std::string(int)>& page_name,
                                 const std::function<std::string(int)>& page_date);

// "  7/40", "  1-2/40", in manga order "  2-1/40".
std::string CaptionPagesPart(const CaptionPageState& pages);

// " (85%)", or " (85% 90%)" when the height's factor differs from the
// width's; factors of 1 are 100 %, rounded halves to even.
std::string CaptionZoomPart(double zoom_width, double zoom_height);

// A date as the picture stores it ("2012:05:17 14:03:09") in the user's short
// date and hours and minutes. A text that reads as no date comes back split
// at blanks and re-joined (at most two pieces, colons of the first piece as
// dashes); an empty text gives "".
std::string FormatCaptionDate(std::string_view date_text);

// The full-screen badge: " 007/150 ", a pair " 007-008/150 ", in manga order
// " 008-007/150 ". Page numbers take leading zeros to the digit count of the
// page count (1 below 10, 2 below 100, 3 below 1000, else 4). A pair shows
// while double page is on, there is a second page and the first is before
// the last page.
std::string PageBadgeText(int page, int second, int count, bool double_page, bool manga);

}  // namespace folivant
