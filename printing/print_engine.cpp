/*
 * Turns a range of list positions into printed sheets. PlanPrintSheets first decides which
 * positions share a sheet and which sheets are selected; PrintPageList then loads, joins and
 * places the pages sheet by sheet, telling the progress window as it goes. PrintCurrentPage takes
 * pictures already loaded and shares only the placing and the failure handling. Sizes are in twips
 * and list positions count from 1. Both printing functions hand failures back in the PrintOutcome.
 */
#include "printing/print_engine.h"

#include <QCoreApplication>

#include <algorithm>

namespace folivant {
namespace {

// Fits w x h into the page: whole height when the picture is relatively
// taller, whole width otherwise (ties fit the width).
void FitToPage(double page_width, double page_height, double& w, double& h) {
  const double rh = h / page_height;
  const double rw = w / page_width;
  if (rw < rh) {
    // The width is scaled first because it needs the old height. On a 10000 x 15000 page, a 4000 x
    // 9000 picture has ratios 0.4 and 0.6, so it becomes about 6667 x 15000.
    w = w * page_height / h;
    h = page_height;
  } else {
    h = h * page_width / w;
    w = page_width;
  }
}

void Yield(const PrintEnvironment& env) {
  if (env.yield) {
    env.yield();
  } else {
    QCoreApplication::processEvents();
  }
}

std::string ShownName(const PrintEnvironment& env, const std::string& item) {
  return env.shown_name ? env.shown_name(item) : item;
}

// The first progress step starts the progress, every later one adds to it.
class Stepper {
 public:
  explicit Stepper(PrintProgress& progress, int total) : progress_(progress), total_(total) {}
  void Step(const std::string& name) {
    if (steps_++ == 0) {
      progress_.IniciarProgreso(name, total_);
    } else {
      progress_.AumentarProgreso(name);
    }
  }

 private:
  PrintProgress& progress_;
  int total_;
  int steps_ = 0;
};

// Stops the run after a printer failure: the half-made document is
// discarded, whatever the printer says to that.
void FailRun(Printer& printer, PrintOutcome& outcome) {
  outcome.failed = true;
  // The text is taken before KillDoc, so that it tells of the failure itself.
  outcome.error = printer.ErrorText();
  printer.KillDoc();
}

}  // namespace

// Only a picture smaller than the page both ways keeps its size before the zoom; any other is
// fitted first, so the zoom then counts from the fitted size. A zoom that overflows the page is
// undone by a second fit. For a 20000 x 15000 picture on a 10000 x 15000 page, the first fit gives
// 10000 x 7500; zoom 50 makes that 5000 x 3750, centred at 2500, 5625, while zoom 200 ends at
// 10000 x 7500 again.
PrintRect PlacePrintRect(double page_width, double page_height, double w, double h, bool centre, double zoom) {
  double width = w;
  double height = h;
  if (!(h < page_height && w < page_width)) FitToPage(page_width, page_height, width, height);
  width = width * zoom / 100;
  height = height * zoom / 100;
  if (!(height <= page_height && width <= page_width)) FitToPage(page_width, page_height, width, height);
  PrintRect rect{0, 0, width, height};
  if (centre) {
    rect.left = (page_width - width) / 2;
    rect.top = (page_height - height) / 2;
  }
  return rect;
}

// Plans one entry per sheet, unselected ones included, so that the caller can still step the
// progress for them. With parity "0" the even positions come second in a pair, with "1" the odd
// ones; any other value pairs from the start of the range. Positions 2 to 5 with parity "0" give
// the sheets 2, 3+4 and 5.
std::vector<PrintSheet> PlanPrintSheets(int from, int to, bool two_page, std::string_view parity, bool even_only,
                                        bool odd_only) {
  std::vector<PrintSheet> sheets;
  if (from > to) return sheets;
  sheets.reserve(static_cast<std::size_t>(to - from) + 1);
  int i = 0;
  for (int j = from; j <= to; ++j) {
    ++i;
    PrintSheet sheet;
    sheet.first = j;
    if (two_page) {
      const bool second_of_pair = (parity == "0" && sheet.first % 2 == 0) || (parity == "1" && sheet.first % 2 == 1);
      if (second_of_pair) --sheet.first;
      if (sheet.first < to) {
        if (sheet.first < from) {
          // The partner lies before the range, so the page stepped back from is restored and
          // stands alone.
          ++sheet.first;
        } else {
          sheet.second = sheet.first + 1;
          // The second page is used up here; the loop must not plan it again.
          ++j;
        }
      }
    }
    // Even and odd count sheets, not page numbers: i is the sheet's place in this run. With
    // neither flag every sheet is selected, with both none is.
    sheet.selected = (!even_only && i % 2 == 1) || (!odd_only && i % 2 == 0);
    sheets.push_back(sheet);
  }
  return sheets;
}

bool PlacePrintPicture(Printer& printer, const QImage& picture, bool centre, double zoom, double twips_per_pixel) {
  double page_width = 0;
  double page_height = 0;
  if (!printer.PageSizeTwips(page_width, page_height)) return false;
  // A null picture counts as placed although nothing is painted; false means only that the page
  // size could not be had.
  if (picture.isNull()) return true;
  const PrintRect rect = PlacePrintRect(page_width, page_height, picture.width() * twips_per_pixel,
                                        picture.height() * twips_per_pixel, centre, zoom);
  printer.PaintPicture(picture, rect.left, rect.top, rect.width, rect.height);
  return true;
}

PrintOutcome PrintPageList(Printer& printer, PrintProgress& progress, const PrintPageListItems& list, int from,
                           int to, int copies, bool vertical, bool centre, int zoom, bool even_only, bool odd_only,
                           bool use_double, PrintEnvironment& env) {
  PrintOutcome outcome;
  // Positions outside the list name no page.
  from = std::max(from, 1);
  // Compared as long long, so that a long list's size is not cut to int before the smaller value
  // is taken.
  to = std::min<long long>(to, static_cast<long long>(list.items.size()));
  printer.SetCopies(copies);
  printer.SetOrientation(vertical ? kPrintPortrait : kPrintLandscape);
  const bool two_page = use_double && env.double_page_view;
  const std::vector<PrintSheet> sheets = PlanPrintSheets(from, to, two_page, env.parity, even_only, odd_only);
  Stepper stepper(progress, std::max(0, to - from + 1));
  std::string last_name;
  bool sheet_drawn = false;
  auto item = [&list](int position) -> const std::string& { return list.items[static_cast<std::size_t>(position - 1)]; };
  for (const PrintSheet& sheet : sheets) {
    if (!sheet.selected) {
      stepper.Step(last_name);
      continue;
    }
    // Lets waiting events be handled before the cancel question below, since the loop holds this
    // thread.
    Yield(env);
    const std::string first_name = ShownName(env, item(sheet.first));
    std::string text = first_name;
    if (sheet.second > 0 || two_page) text += " " + (sheet.second > 0 ? ShownName(env, item(sheet.second)) : "");
    stepper.Step(text);
    // The total counts pages, so a pair takes two steps under the same text.
    if (sheet.second > 0) stepper.Step(text);
    last_name = first_name;
    if (progress.ImpresionCancelada()) {
      outcome.cancelled = true;
      printer.KillDoc();
      break;
    }
    QImage first;
    QImage second;
    bool first_loaded = env.load_page && env.load_page(first, item(sheet.first), list.tag);
    bool second_loaded = sheet.second > 0 && env.load_page && env.load_page(second, item(sheet.second), list.tag);
    // Whatever a failed load left in the picture is dropped, so the sheet shows only pages that
    // loaded.
    if (!first_loaded) first = QImage();
    if (!second_loaded) second = QImage();
    // A sheet none of whose pages could be obtained is not started: no
    // blank sheet comes out for it.
    if (!first_loaded && !second_loaded) continue;
    QImage picture;
    if (two_page) {
      // A page standing alone in two-page mode is composed too, with the flag telling that it has
      // no partner.
      picture = ComposeDoublePage(sheet.second > 0, first, second, env.arrangement);
      first = QImage();
      second = QImage();
    } else {
      Yield(env);
      picture = std::move(first);
    }
    // NewPage comes only between drawn sheets. Since sheet_drawn is set after a successful
    // placing, skipped sheets at the start cause no page break.
    if ((sheet_drawn && !printer.NewPage()) ||
        !PlacePrintPicture(printer, picture, centre, zoom, env.twips_per_pixel)) {
      FailRun(printer, outcome);
      break;
    }
    sheet_drawn = true;
    ++outcome.sheets_drawn;
  }
  // After a failure the document is already discarded, and the first error text must not be
  // replaced.
  if (!outcome.failed && !printer.EndDoc()) {
    outcome.failed = true;
    outcome.error = printer.ErrorText();
  }
  progress.FinalizarProgreso(outcome.failed);
  return outcome;
}

PrintOutcome PrintCurrentPage(Printer& printer, const QImage& first, const QImage& second, bool second_shown,
                              int copies, bool vertical, bool centre, int zoom, bool use_double,
                              const PrintEnvironment& env) {
  PrintOutcome outcome;
  // Checked before anything is drawn, so a refusal here ends the run with no sheet counted.
  if (!printer.SetCopies(copies)) {
    FailRun(printer, outcome);
    return outcome;
  }
  printer.SetOrientation(vertical ? kPrintPortrait : kPrintLandscape);
  QImage picture = use_double && second_shown ? ComposeDoublePage(true, first, second, env.arrangement) : first;
  if (!PlacePrintPicture(printer, picture, centre, zoom, env.twips_per_pixel)) {
    FailRun(printer, outcome);
    return outcome;
  }
  outcome.sheets_drawn = 1;
  if (!printer.EndDoc()) {
    outcome.failed = true;
    outcome.error = printer.ErrorText();
  }
  return outcome;
}

}  // namespace folivant
