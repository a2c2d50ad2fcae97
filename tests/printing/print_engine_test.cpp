/*
 * Checks the print engine without a real printer or dialog. A fixture supplies numbered pages,
 * each in its own colour, and PrintPageList or PrintCurrentPage sends them to a fake printer that
 * records calls and drawings. The tests then read the colours back to learn which pages each sheet
 * carried, and compare the call order, the loaded pages and the progress steps. Placement and
 * sheet planning are also tested alone, as plain calculations. Failures, missing pages and
 * cancelling are switched on in the fixture before the run.
 */
#include "printing/print_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/printing/fake_printer.h"

namespace folivant {
namespace {

using testing::FakePrinter;

// The colour of page n of the fixtures.
QRgb PageColour(int n) { return qRgb((n * 37) % 256, (n * 91) % 256, (n * 53 + 40) % 256) & 0xFFFFFF; }

// Keeps every text it is given, the opening one included, so the length of `texts` is the number
// of steps so far.
class RecordingProgress : public PrintProgress {
 public:
  void IniciarProgreso(const std::string& name, int n) override {
    ++started;
    total = n;
    texts.push_back(name);
  }
  void AumentarProgreso(const std::string& name) override {
    texts.push_back(name);
    // Counts the opening text as step 1, so a value of 4 cancels on the step of the fourth sheet
    // of a plain run. 0 never cancels.
    if (cancel_at_step > 0 && static_cast<int>(texts.size()) >= cancel_at_step) cancelled = true;
  }
  void FinalizarProgreso(bool error) override {
    ++finished;
    // The parameter hides the member of the same name, hence this->.
    this->error = error;
  }
  bool ImpresionCancelada() const override { return cancelled; }

  int started = 0, finished = 0, total = -1, cancel_at_step = 0;
  bool cancelled = false, error = false;
  std::vector<std::string> texts;
};

// Items "p1.png" ... "pN.png"; each loads as a 40 x 60 picture of its colour,
// unless listed as missing.
struct EngineFixture {
  explicit EngineFixture(int pages) {
    for (int n = 1; n <= pages; ++n) list.items.push_back("folder/p" + std::to_string(n) + ".png");
    list.tag = "/comics/book.cbz";
    env.yield = [] {};
    env.shown_name = [](const std::string& item) { return item.substr(item.rfind('/') + 1); };
    // Captures `this`, so the fixture must stay where it was built; a copy's loader would still
    // use the original's lists.
    env.load_page = [this](QImage& picture, const std::string& item, const std::string& tag) {
      EXPECT_EQ(tag, list.tag);
      // "folder/p12.png" is read from just after "/p", and stoi stops at the dot, giving 12.
      const int n = std::stoi(item.substr(item.find("/p") + 2));
      // Noted before the missing check, so `loaded` lists attempts, including those that fail.
      loaded.push_back(n);
      if (missing.count(n)) return false;
      picture = QImage(40, 60, QImage::Format_RGB32);
      picture.fill(PageColour(n));
      return true;
    };
    env.arrangement.double_page = true;
    env.arrangement.side_by_side = true;
    env.arrangement.second_shown = true;
  }

  // The pages each drawn sheet shows, read from its colours.
  std::vector<std::pair<int, int>> Sheets() const {
    std::map<QRgb, int> by_colour;
    for (int n = 1; n <= static_cast<int>(list.items.size()); ++n) by_colour[PageColour(n)] = n;
    std::vector<std::pair<int, int>> sheets;
    for (const auto& d : printer.drawings) {
      // 0 stands for a colour that belongs to no page, and -1 below for a drawing no wider than
      // one 40-pixel picture, that is, a sheet with a single page.
      const int left = by_colour.count(d.left_colour) ? by_colour.at(d.left_colour) : 0;
      const int right = by_colour.count(d.right_colour) ? by_colour.at(d.right_colour) : 0;
      sheets.emplace_back(left, d.width > 40 ? right : -1);
    }
    return sheets;
  }

  PrintOutcome Run(int from, int to, bool two_up, bool even_only = false, bool odd_only = false) {
    // Two pages per sheet need both this setting and the two_up argument, so they are kept equal
    // here; TwoPagesPerSheetNeedTheDoublePageView calls PrintPageList directly to set them apart.
    env.double_page_view = two_up;
    return PrintPageList(printer, progress, list, from, to, 2, true, true, 100, even_only, odd_only, two_up, env);
  }

  PrintPageListItems list;
  PrintEnvironment env;
  FakePrinter printer;
  RecordingProgress progress;
  std::set<int> missing;
  std::vector<int> loaded;
};

TEST(PlacePrintRect, NaturalZoomedAndFitted) {
  // The page is 11906 by 16838. At zoom 5000 a picture 800 wide would become 40000, so it is held
  // to the page width: 11906 by 11906 * 600 / 800 = 8929.5, and centring leaves (16838 - 8929.5) /
  // 2 = 3954.25 above it.
  struct Case {
    double w, h, zoom;
    bool centre;
    PrintRect expected;
  } cases[] = {
      {800, 600, 100, false, {0, 0, 800, 600}},
      {800, 600, 200, false, {0, 0, 1600, 1200}},
      {800, 600, 5000, true, {0, 3954.25, 11906, 8929.5}},
      {800, 600, 100, true, {(11906 - 800) / 2.0, (16838 - 600) / 2.0, 800, 600}},
      // As wide as the page: fitted, which gives its natural size.
      {11906, 5000, 100, false, {0, 0, 11906, 5000}},
      // Taller than the page: fitted to the height, then zoom 50 halves it.
      {5000, 33676, 50, false, {0, 0, 1250, 16838 / 2.0}},
      // Zoom below 100 on a small picture shrinks it.
      {800, 600, 50, false, {0, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    const PrintRect rect = PlacePrintRect(11906, 16838, c.w, c.h, c.centre, c.zoom);
    EXPECT_DOUBLE_EQ(rect.left, c.expected.left) << c.w << "x" << c.h << " @" << c.zoom;
    EXPECT_DOUBLE_EQ(rect.top, c.expected.top) << c.w << "x" << c.h << " @" << c.zoom;
    EXPECT_DOUBLE_EQ(rect.width, c.expected.width) << c.w << "x" << c.h << " @" << c.zoom;
    EXPECT_DOUBLE_EQ(rect.height, c.expected.height) << c.w << "x" << c.h << " @" << c.zoom;
  }
}

TEST(PlanPrintSheets, PairingAndSelection) {
  using Pairs = std::vector<std::pair<int, int>>;
  struct Case {
    // Parity "0" pairs an odd page with the next even one, so 2-7 begins with 2 alone and ends
    // with 7 alone; "1" pairs an even page with the next odd one. Odd and even select sheets by
    // position, not by page number: 2-10 with odd_only prints pages 2, 4, 6, 8 and 10. Both
    // together select nothing.
    int from, to;
    bool two_page;
    const char* parity;
    bool even_only, odd_only;
    Pairs printed;
    int total_sheets;
  } cases[] = {
      {1, 8, true, "0", false, true, {{1, 2}, {5, 6}}, 4},
      {1, 6, true, "1", false, false, {{1, -1}, {2, 3}, {4, 5}, {6, -1}}, 4},
      {2, 7, true, "0", false, false, {{2, -1}, {3, 4}, {5, 6}, {7, -1}}, 4},
      {2, 10, false, "0", false, true, {{2, -1}, {4, -1}, {6, -1}, {8, -1}, {10, -1}}, 9},
      {1, 5, false, "0", true, false, {{2, -1}, {4, -1}}, 5},
      {1, 4, false, "0", true, true, {}, 4},
      {1, 0, true, "0", false, false, {}, 0},
      {3, 3, true, "1", false, false, {{3, -1}}, 1},
  };
  for (const Case& c : cases) {
    const auto sheets = PlanPrintSheets(c.from, c.to, c.two_page, c.parity, c.even_only, c.odd_only);
    Pairs printed;
    for (const auto& s : sheets)
      if (s.selected) printed.emplace_back(s.first, s.second);
    EXPECT_EQ(printed, c.printed) << c.from << "-" << c.to << " parity " << c.parity;
    // Unselected sheets are planned too: 1-8 in pairs gives four, of which two print.
    EXPECT_EQ(static_cast<int>(sheets.size()), c.total_sheets) << c.from << "-" << c.to;
  }
}

TEST(PrintPageList, OddTwoUpSheetsParityZero) {
  EngineFixture f(8);
  const PrintOutcome outcome = f.Run(1, 8, true, false, true);
  EXPECT_FALSE(outcome.failed);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, 2}, {5, 6}}));
  EXPECT_EQ(f.loaded, (std::vector<int>{1, 2, 5, 6}));  // skipped pages never load
  // Printed pairs step twice, skipped pairs once.
  EXPECT_EQ(f.progress.total, 8);
  EXPECT_EQ(f.progress.texts.size(), 6u);
  EXPECT_EQ(f.progress.texts.front(), "p1.png p2.png");
  EXPECT_EQ(f.progress.texts[2], "p1.png");  // a skipped sheet shows the last first page sent
  // The first sheet needs no new page; one is asked for only between sheets, and the document is
  // ended once.
  EXPECT_EQ(f.printer.calls, (std::vector<std::string>{"copies 2", "orientation 1", "size", "paint", "newpage",
                                                       "size", "paint", "enddoc"}));
  EXPECT_EQ(f.progress.finished, 1);
}

TEST(PrintPageList, ParityOneLeavesFirstAndLastAlone) {
  EngineFixture f(6);
  f.env.parity = "1";
  f.Run(1, 6, true);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, -1}, {2, 3}, {4, 5}, {6, -1}}));
  EXPECT_EQ(f.progress.texts.front(), "p1.png ");  // a lone page of a two-page run
}

TEST(PrintPageList, TwoPagesPerSheetNeedTheDoublePageView) {
  EngineFixture f(4);
  f.env.double_page_view = false;
  PrintPageList(f.printer, f.progress, f.list, 1, 4, 1, false, false, 100, false, false, true, f.env);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, -1}, {2, -1}, {3, -1}, {4, -1}}));
  // Run passes true for the two flags after the copies and gets orientation 1; here both are
  // false.
  EXPECT_EQ(f.printer.calls[1], "orientation 2");
}

TEST(PrintPageList, MissingPageStartsNoSheet) {
  EngineFixture f(4);
  f.missing = {3};
  f.Run(1, 4, false);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, -1}, {2, -1}, {4, -1}}));
  // Three sheets need two page breaks. The break waits until a picture has loaded, or page 3 would
  // leave a blank sheet.
  EXPECT_EQ(std::count(f.printer.calls.begin(), f.printer.calls.end(), "newpage"), 2);
  // The missing page still takes its progress step.
  EXPECT_EQ(f.progress.texts.size(), 4u);
}

TEST(PrintPageList, TwoUpSheetWithBothPagesMissingIsSkipped) {
  EngineFixture f(6);
  f.missing = {3, 4};
  f.Run(1, 6, true);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, 2}, {5, 6}}));
  EXPECT_EQ(std::count(f.printer.calls.begin(), f.printer.calls.end(), "newpage"), 1);
}

TEST(PrintPageList, TwoUpSheetWithOnePageMissingPrintsTheOther) {
  EngineFixture f(4);
  f.missing = {2};
  f.Run(1, 4, true);
  ASSERT_EQ(f.printer.drawings.size(), 2u);
  // Page 1 keeps the left half even though its partner is missing.
  EXPECT_EQ(f.printer.drawings[0].left_colour, PageColour(1));
  EXPECT_EQ(f.Sheets()[1], (std::pair<int, int>{3, 4}));
}

TEST(PrintPageList, CancelAbortsAtTheNextSelectedSheet) {
  EngineFixture f(5);
  f.progress.cancel_at_step = 4;  // pressed after the third sheet, read at the fourth
  const PrintOutcome outcome = f.Run(1, 5, false);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, -1}, {2, -1}, {3, -1}}));
  EXPECT_EQ(f.loaded, (std::vector<int>{1, 2, 3}));
  // Aborted at sheet 4's step, then ended, and the progress finished.
  const std::vector<std::string> tail(f.printer.calls.end() - 2, f.printer.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"killdoc", "enddoc"}));
  EXPECT_EQ(f.progress.texts.size(), 4u);
  EXPECT_EQ(f.progress.finished, 1);
}

TEST(PrintPageList, EmptyRunOnlyEnds) {
  EngineFixture f(0);
  f.Run(1, 0, false);
  // Nothing starts the progress when there are no sheets, yet it is still finished once.
  EXPECT_EQ(f.progress.started, 0);
  EXPECT_TRUE(f.printer.drawings.empty());
  EXPECT_EQ(f.printer.calls.back(), "enddoc");
  EXPECT_EQ(f.progress.finished, 1);
}

TEST(PrintPageList, HugeRangeIsClampedToTheList) {
  EngineFixture f(3);
  // Both filters together select no sheet, so only the stepping is tested: the range becomes 1-3
  // and takes three steps, where an unbounded one would take two billion.
  f.Run(-5, 2000000000, false, true, true);
  EXPECT_EQ(f.progress.total, 3);
  EXPECT_EQ(f.progress.texts.size(), 3u);
}

TEST(PrintPageList, PrinterFailuresStopTheRunAndAreReported) {
  for (const std::string failing : {"newpage", "size", "enddoc"}) {
    EngineFixture f(4);
    f.printer.fail = failing;
    const PrintOutcome outcome = f.Run(1, 4, false);
    EXPECT_TRUE(outcome.failed) << failing;
    EXPECT_EQ(outcome.error, "fake failure: " + failing);
    EXPECT_EQ(f.progress.finished, 1) << failing;
    // An enddoc failure comes after the sheets are drawn, so by then all four pages have been
    // loaded and the two checks below do not apply.
    if (failing != "enddoc") {
      EXPECT_TRUE(f.printer.killed) << failing;  // the half-made document is discarded
      EXPECT_LE(f.loaded.size(), 2u) << failing;  // no page is loaded after the failure
    }
  }
  // Refused copies or orientation are ignored in a run of pages.
  for (const std::string ignored : {"copies", "orientation"}) {
    EngineFixture f(2);
    f.printer.fail = ignored;
    EXPECT_FALSE(f.Run(1, 2, false).failed) << ignored;
    EXPECT_EQ(f.printer.drawings.size(), 2u) << ignored;
  }
}

TEST(PrintCurrentPage, PairOnlyWithTwoPagesPerSheet) {
  EngineFixture f(2);
  QImage first(40, 60, QImage::Format_RGB32);
  first.fill(PageColour(1));
  QImage second(40, 60, QImage::Format_RGB32);
  second.fill(PageColour(2));
  // The second picture is on show, but one page per sheet is asked for, so only the first is
  // printed.
  PrintCurrentPage(f.printer, first, second, true, 3, true, false, 100, false, f.env);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, -1}}));
  EXPECT_EQ(f.printer.copies, 3);
  FakePrinter pair_printer;
  // Assigning a fresh printer drops the calls and drawings of the first print, so Sheets() sees
  // only the second.
  f.printer = pair_printer;
  PrintCurrentPage(f.printer, first, second, true, 1, true, false, 100, true, f.env);
  EXPECT_EQ(f.Sheets(), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(f.printer.calls.back(), "enddoc");
}

TEST(PrintCurrentPage, RefusedCopiesStopThePrint) {
  EngineFixture f(1);
  // Unlike a run of pages, which ignores refused copies, printing the current page fails on them
  // before anything is drawn.
  f.printer.fail = "copies";
  QImage first(40, 60, QImage::Format_RGB32);
  const PrintOutcome outcome = PrintCurrentPage(f.printer, first, QImage(), false, 1, true, true, 100, true, f.env);
  EXPECT_TRUE(outcome.failed);
  EXPECT_TRUE(f.printer.drawings.empty());
}

}  // namespace
}  // namespace folivant
