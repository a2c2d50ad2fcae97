#pragma once
// The print engine: prints pages of the open document on a Printer, one
// page or one pair of pages per sheet, optionally only the odd or only the
// even sheets of the run, with progress and cancel; and the placement rule
// that sizes every picture on the paper.
//
// One sheet at a time: at most the two page pictures and the joined sheet
// are held, and they are released as soon as the sheet is drawn. Copies
// are left to the printer; the engine draws every sheet once.
//
// A printer operation that fails (reading the paper size, a new page,
// ending or discarding the document, the copy count of the current page)
// stops the run: the document is discarded and the outcome carries the
// printer's description of the failure, for one message from the caller.
#include <QImage>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/printer.h"
#include "viewer/page_blit.h"

namespace folivant {

// The rectangle a picture is drawn into, twips from the paper's corner.
struct PrintRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const PrintRect&) const = default;
};

// Where a picture of natural size `w` x `h` twips lands on a page of
// `page_width` x `page_height` twips: at natural size when it is smaller in
// both directions, else fitted; then zoomed by `zoom` percent and fitted
// again when it grew past the page; centred or at the corner.
PrintRect PlacePrintRect(double page_width, double page_height, double w, double h, bool centre, double zoom);

// One sheet of a run: list positions (1-based) of its page or pair.
struct PrintSheet {
  int first = 0;
  int second = -1;  // -1: one page on the sheet
  bool selected = true;  // false: skipped by the odd/even choice
  bool operator==(const PrintSheet&) const = default;
};

// The sheets of positions `from` to `to`. With `two_page` pages pair by
// `parity`: "0" pairs (1, 2), (3, 4) ...; "1" leaves 1 alone and pairs
// (2, 3), (4, 5) ...; a page whose partner lies outside the run stands
// alone. Sheet i of the run (1-based) is selected when not `even_only` and
// i is odd, or not `odd_only` and i is even.
std::vector<PrintSheet> PlanPrintSheets(int from, int to, bool two_page, std::string_view parity,
                                        bool even_only, bool odd_only);

// What the engine reports to and reads from its progress window.
class PrintProgress {
 public:
  virtual ~PrintProgress() = default;
  virtual void IniciarProgreso(const std::string& name, int total) = 0;
  virtual void AumentarProgreso(const std::string& name) = 0;
  virtual void FinalizarProgreso(bool error) = 0;
  // m_bImpresionCancelada.
  virtual bool ImpresionCancelada() const = 0;
};

// What the engine reads of the running program.
struct PrintEnvironment {
  // Loads one list item at full size, image improvements applied: false when
  // the page's file cannot be obtained (the picture is then left alone). A
  // page that cannot be decoded loads as a placeholder.
  std::function<bool(QImage& picture, const std::string& item, const std::string& tag)> load_page;
  // The name shown for a list item in the progress text.
  std::function<std::string(const std::string& item)> shown_name;
  // Lets the event loop run; empty runs QCoreApplication::processEvents.
  std::function<void()> yield;
  // frmMain.menuDoublePage is ticked.
  bool double_page_view = false;
  // How two pages are joined (order, arrangement, gap).
  BlitArrangement arrangement;
  // PrintPairParity: "0" or "1".
  std::string parity = "0";
  // Twips per pixel of a page picture's natural size (15 at 96 DPI).
  double twips_per_pixel = 15;
};

// The pages to print: a snapshot of the list, so a document opened while
// the run yields cannot change what is printed.
struct PrintPageListItems {
  std::vector<std::string> items;
  std::string tag;
};

struct PrintOutcome {
  bool cancelled = false;
  // A printer operation failed; `error` says which.
  bool failed = false;
  std::string error;
  int sheets_drawn = 0;
};

// Draws `picture` on the current sheet as PlacePrintRect says. False only
// when the paper size cannot be read; a picture that cannot be drawn leaves
// the sheet empty.
bool PlacePrintPicture(Printer& printer, const QImage& picture, bool centre, double zoom, double twips_per_pixel);

// The run of positions `from` to `to` of `list` (clamped to the list),
// with progress and cancel. Ends the document in every case.
PrintOutcome PrintPageList(Printer& printer, PrintProgress& progress, const PrintPageListItems& list, int from,
                           int to, int copies, bool vertical, bool centre, int zoom, bool even_only, bool odd_only,
                           bool use_double, PrintEnvironment& env);

// The page shown (`first`), or the pair shown when `use_double` and a second
// page is shown, as one sheet; no progress, no cancel.
PrintOutcome PrintCurrentPage(Printer& printer, const QImage& first, const QImage& second, bool second_shown,
                              int copies, bool vertical, bool centre, int zoom, bool use_double,
                              const PrintEnvironment& env);

}  // namespace folivant
