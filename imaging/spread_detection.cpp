#include "imaging/spread_detection.h"

#include <cmath>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/document_state.h"
#include "imaging/page_loading.h"
#include "imaging/spread_sampling.h"

namespace folivant {

double TypicalPageRatio = 0;
double SavedTypicalPageRatio = 0;
bool DoublePageScanDone = false;

namespace {

constexpr int kMinimumPages = 5;
constexpr int kSampleThumbnailSize = 300;
// Fewer ratios than this are no sample at all.
constexpr std::size_t kFewestRatiosScored = 5;
constexpr double kClearWinnerPerRatio = 0.925;
constexpr double kAcceptedPerRatio = 0.739;

// How much a page of ratio q times the candidate's backs the candidate: the
// same shape (nearer 1 counts more), a spread of it (nearer 2 counts more,
// at most 0.7), or nothing.
double AgreementWeight(double q) {
  if (q > 0.85 && q < 1.15) return 1 - std::fabs(1 - q);
  if (q > 1.7 && q < 2.3) return 0.7 - std::fabs(2 - q) / 2;
  return 0;
}

// Shows the hourglass on both pointers while it lives; then each gets its
// old value back unless something else has replaced the hourglass meanwhile.
class HourglassPointers {
 public:
  HourglassPointers(const PointerAccess& main, const PointerAccess& page) : main_(main), page_(page) {
    main_old_ = Remember(main_);
    page_old_ = Remember(page_);
    Show(main_);
    Show(page_);
  }
  ~HourglassPointers() {
    Restore(main_, main_old_);
    Restore(page_, page_old_);
  }
  HourglassPointers(const HourglassPointers&) = delete;
  HourglassPointers& operator=(const HourglassPointers&) = delete;

 private:
  static bool Usable(const PointerAccess& pointer) { return pointer.get && pointer.set; }
  static MousePointer Remember(const PointerAccess& pointer) {
    return Usable(pointer) ? pointer.get() : MousePointer::Default;
  }
  static void Show(const PointerAccess& pointer) {
    if (Usable(pointer)) pointer.set(MousePointer::Hourglass);
  }
  // Runs while an error may be on its way out, so it lets none escape.
  static void Restore(const PointerAccess& pointer, MousePointer old) noexcept {
    try {
      if (Usable(pointer) && pointer.get() == MousePointer::Hourglass) pointer.set(old);
    } catch (...) {
    }
  }

  const PointerAccess& main_;
  const PointerAccess& page_;
  MousePointer main_old_ = MousePointer::Default;
  MousePointer page_old_ = MousePointer::Default;
};

// The ratios of pages start_page, start_page + 1, ... (wrapping to page 1,
// never pages 1 and 2), one after the other on this thread, until the stop
// tests say the sample is enough or every position was visited once.
std::vector<double> SampleRatios(int budget_ms, int start_page, const SpreadScanEnvironment& env) {
  const platform::Clock& clock = env.clock ? *env.clock : platform::GetClock();
  std::vector<double> ratios;
  const int positions = env.page_count();
  SamplePositions pages(start_page);
  const SampleStopRule stop(clock, budget_ms);
  for (int step = 1; step <= positions; ++step) {
    if (const std::optional<int> page = pages.Next(env.page_count)) {
      // A page that fails to load is simply not sampled.
      try {
        if (const std::optional<double> ratio = env.load_sample(*page)) ratios.push_back(*ratio);
      } catch (const std::exception&) {
      }
    }
    if (stop.StopsAfter(step, ratios.size(), env.page_count)) break;
  }
  return ratios;
}

// The ratio most of `ratios` agree with, or 0 when none wins clearly.
double TypicalRatioOf(const std::vector<double>& ratios) {
  const double n = static_cast<double>(ratios.size());
  double best = 0, candidate = 0;
  for (const double ra : ratios) {
    double score = 0;
    for (const double rb : ratios) score += AgreementWeight(rb / ra);
    // The first of equal scores wins.
    if (score > best) {
      best = score;
      candidate = ra;
      if (best / n > kClearWinnerPerRatio) break;
    }
  }
  return candidate != 0 && best / n > kAcceptedPerRatio ? candidate : 0;
}

}  // namespace

bool IsDoublePageSpread(double ratio, double typical_ratio, bool stacked) {
  if (typical_ratio == 0) return false;
  if (stacked) ratio = 1 / ratio;
  return 1.7 * typical_ratio < ratio && ratio < 2.3 * typical_ratio;
}

void DetectDoublePages(bool force, int budget_ms, int start_page, const SpreadScanEnvironment& env) {
  TypicalPageRatio = 0;
  if (env.config == nullptr || env.config->ConfigLines[CfgNativeDoublePages] != "1") {
    if (force) DoublePageScanDone = false;
    return;
  }
  if (DoublePageScanDone && !force) {
    TypicalPageRatio = SavedTypicalPageRatio;
    return;
  }
  if (env.page_count() < kMinimumPages) return;

  const HourglassPointers hourglass(env.main_pointer, env.page_pointer);
  std::vector<double> ratios;
  if (env.locate_sample) {
    SampleOutcome outcome = SampleRatiosOnWorkers(budget_ms, start_page, env);
    // The window closed or another document came meanwhile (its own scan
    // may already have run): this scan's results belong to nothing now.
    if (outcome.abandoned) return;
    ratios = std::move(outcome.ratios);
  } else {
    ratios = SampleRatios(budget_ms, start_page, env);
  }
  if (ratios.size() < kFewestRatiosScored) return;

  const bool stacked = env.stacked && env.stacked();
  if (stacked)
    for (double& ratio : ratios) ratio = 1 / ratio;
  TypicalPageRatio = TypicalRatioOf(ratios);
  SavedTypicalPageRatio = TypicalPageRatio;
  DoublePageScanDone = true;
}

PageSampleLoader::PageSampleLoader(const PageListSource& pages, PageLoadEnvironment& loading)
    : pages_(pages), loading_(loading) {}

std::optional<double> PageSampleLoader::operator()(int page) {
  if (page < 1 || page > pages_.ListCount()) return std::nullopt;
  if (!LoadPageImage(picture_, pages_.List(page - 1), pages_.Tag(), false, kSampleThumbnailSize, true, false,
                     loading_))
    return std::nullopt;
  if (picture_.height() <= 0) return std::nullopt;
  return static_cast<double>(picture_.width()) / static_cast<double>(picture_.height());
}

namespace {

// Whether the page workers find the pages of the document themselves
// (LocatePageForWorker), as the page jobs do: loose pictures, the pages of
// a PDF document, the entries of a ZIP container whose directory they can
// copy, the entries RAR and ACE back-ends extract for workers and the
// files 7z unpacked. What LocatePageForWorker cannot leave to a worker it
// locates here.
bool PagesFoundOnWorkers(const PageLoadEnvironment& loading) {
  if (loading.document_kind == kDocumentImages || loading.document_kind == kDocumentPdf) return true;
  if (loading.document_kind != kDocumentContainer) return false;
  return loading.container_format != ContainerFormat::Zip || static_cast<bool>(loading.zip_directory);
}

// The sample's page as its worker is to find it; nothing when it is
// already known here that no sample comes of it.
std::optional<LocatedPage> LocateSampleForWorker(const std::string& page_name, const std::string& container,
                                                 PageLoadEnvironment& loading) {
  // The first page made ahead is the viewer's: a sample never takes it.
  PageLoadEnvironment sampling = loading;
  sampling.take_early_page = nullptr;
  sampling.spare = QImage();
  LocatedPage located = LocatePageForWorker(page_name, container, false, sampling);
  // Found here as a page that cannot be read (no work folder, say): a
  // thumbnail of it would teach nothing about the page's shape.
  if (!located.found || (located.file.empty() && !located.on_worker)) return std::nullopt;
  return located;
}

}  // namespace

SampleDecode LocatePageSample(const PageListSource& pages, PageLoadEnvironment& loading, int page) {
  if (page < 1 || page > pages.ListCount()) return {};
  std::optional<LocatedPage> found;
  if (PagesFoundOnWorkers(loading)) {
    // The file is looked for, or the entry extracted, by the worker: the
    // interface thread asks the document's file system nothing.
    found = LocateSampleForWorker(pages.List(page - 1), pages.Tag(), loading);
  } else {
    LocatedPage here = LocatePage(pages.List(page - 1), pages.Tag(), false, kSampleThumbnailSize, loading);
    if (here.found) found = std::move(here);
  }
  if (!found) return {};
  return [located = std::move(*found),
          finishing = FinishingOf(loading, kSampleThumbnailSize, false, false)]() mutable -> std::optional<double> {
    // A page the worker cannot find is simply not sampled.
    if (!FindPageOnWorker(located)) return std::nullopt;
    const FinishedPage finished = FinishPage(located, finishing, QImage());
    if (finished.picture.height() <= 0) return std::nullopt;
    return static_cast<double>(finished.picture.width()) / static_cast<double>(finished.picture.height());
  };
}

SpreadScanEnvironment MakeSpreadScanEnvironment(const PageListSource& pages, PageLoadEnvironment& loading,
                                                const ConfigStore& config) {
  SpreadScanEnvironment env;
  env.page_count = [&pages] { return pages.ListCount(); };
  env.load_sample = [loader = std::make_shared<PageSampleLoader>(pages, loading)](int page) {
    return (*loader)(page);
  };
  env.locate_sample = [&pages, &loading](int page) { return LocatePageSample(pages, loading, page); };
  env.config = &config;
  return env;
}

}  // namespace folivant
