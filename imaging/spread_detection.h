#pragma once
// Double-page spread detection.
//
// Scanned comics often hold a two-page spread in one picture. In the
// two-page view such a page is shown alone, and the pages after it pair one
// step later. DetectDoublePages learns the width/height ratio of an ordinary
// page of the open document from scaled decodes of a sample of its pages;
// IsDoublePageSpread then tells a spread by its ratio: about twice as wide as
// an ordinary page.
//
// In the stacked arrangement (the two pages one above the other) every
// ratio is taken inverted, height/width, the typical one included.
//
// The scan runs on the interface thread; when its environment can locate
// samples, their decoding runs on the page workers meanwhile, with the
// window painting while the scan waits for them.
#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/config_lines.h"
#include "containers/opening_window.h"
#include "imaging/page_cache.h"
#include "platform/clock.h"

namespace folivant {

// Width/height of an ordinary page of the open document (height/width in
// the stacked arrangement); 0 when unknown, and then no page is a spread.
extern double TypicalPageRatio;
// The ratio found by the last completed scan.
extern double SavedTypicalPageRatio;
// A scan was completed for the open document. The arrangement menus clear
// it so that the next detection scans again.
extern bool DoublePageScanDone;

// True when a page of width/height `ratio` is a spread, strictly between
// 1.7 and 2.3 times `typical_ratio`. `stacked` takes `ratio` inverted, as
// `typical_ratio` already is. A typical ratio of 0 makes no page a spread.
bool IsDoublePageSpread(double ratio, double typical_ratio, bool stacked);

// One of the window's mouse pointers, read and set. Either function empty:
// the pointer is left alone.
struct PointerAccess {
  std::function<MousePointer()> get;
  std::function<void(MousePointer)> set;
};

// What is left of a sample once its page is found: run on a page worker, it
// decodes the page and gives its width/height, or nothing. It holds what it
// reads by value.
using SampleDecode = std::function<std::optional<double>()>;

// What a scan reads of the running program. The viewer binds it to its page
// list, its page loader, the stacked-arrangement menu (menuDoublePageV), the
// configuration store and its main window; tests bind fakes.
struct SpreadScanEnvironment {
  // Pages in the document's page list, read afresh on every call.
  std::function<int()> page_count;
  // Width/height of page `page` (1-based) as sampled, or nothing when the
  // page cannot be found or extracted. An exception counts as nothing.
  std::function<std::optional<double>(int page)> load_sample;
  // Finds page `page` (1-based) on the interface thread and gives its
  // decode, or an empty one when the page cannot be found (an exception
  // counts as that too). When set, it is used in place of load_sample:
  // the decodes run on the page workers, several at once.
  std::function<SampleDecode(int page)> locate_sample;
  // Asked after every wait for a worker: false (the window closed, another
  // document came) ends the scan at once, leaving the ratio and the scan's
  // state as they are then. Empty: always wanted.
  std::function<bool()> still_wanted;
  // Waits until `ready()` for a sample decoded on a worker, as the viewer
  // waits for a page (ViewerServices::wait_for_page): false when the reader
  // gave the wait up, which ends the scan as a window closed would. Empty:
  // the window painting and its input waiting (platform::kWindowPaintingOnly).
  std::function<bool(const std::function<bool()>& ready)> wait_for_sample;
  // The stacked arrangement is on. Empty: off.
  std::function<bool()> stacked;
  // Line 245 (CfgNativeDoublePages) is read from here; null reads as off.
  const ConfigStore* config = nullptr;
  // The time budget is measured on this clock's monotonic counter; null
  // takes the program's clock.
  const platform::Clock* clock = nullptr;
  // The main window's pointer and its page view's, shown as the hourglass
  // while pages are sampled.
  PointerAccess main_pointer;
  PointerAccess page_pointer;
};

// Learns TypicalPageRatio for the open document; sets SavedTypicalPageRatio
// and DoublePageScanDone when a scan completes.
// - Without `force`, a completed scan of this document is reused as it is.
// - Spread detection off (line 245 not "1"): the ratio stays 0; with
//   `force`, the completed scan is forgotten too.
// - Documents of fewer than 5 pages are not scanned.
// Pages are sampled from `start_page` onwards, wrapping to the start and
// skipping pages 1 and 2. Sampling stops once more than 30 ratios cover more
// than half of the document, or once more than 12 ratios are known and
// `budget_ms` has passed. The typical ratio is the sampled one that most of
// the others agree with (the same shape, or a spread of it); with no clear
// winner it stays 0. The pointers are the hourglass meanwhile and get their
// old values back however the scan ends, as long as they still show the
// hourglass.
void DetectDoublePages(bool force, int budget_ms, int start_page, const SpreadScanEnvironment& env);

// The sample loader of the viewer: each page decoded by LoadPageImage as a
// thumbnail of 300 pixels (turned by its EXIF orientation when line 242
// asks for it), its ratio read from the picture's size. The picture is kept
// between samples, as the hidden picture box holding it would be.
class PageSampleLoader {
 public:
  // `pages` and `loading` are not owned and must outlive the loader.
  PageSampleLoader(const PageListSource& pages, PageLoadEnvironment& loading);
  std::optional<double> operator()(int page);

 private:
  const PageListSource& pages_;
  PageLoadEnvironment& loading_;
  QImage picture_;
};

// The viewer's sample locator: page `page` found as a thumbnail of 300
// pixels would be (nothing when it is out of the list or not found), its
// decode and EXIF turn (line 242 read now) left for a worker.
SampleDecode LocatePageSample(const PageListSource& pages, PageLoadEnvironment& loading, int page);

// The environment over the viewer's page list and page loader, with line 245
// read from `config` and time from the program's clock; samples are
// located by LocatePageSample and decoded on the page workers. The stacked flag
// and the two pointers are left for the main window to fill in.
// `pages`, `loading` and `config` must outlive every call made with it.
SpreadScanEnvironment MakeSpreadScanEnvironment(const PageListSource& pages, PageLoadEnvironment& loading,
                                                const ConfigStore& config);

}  // namespace folivant
