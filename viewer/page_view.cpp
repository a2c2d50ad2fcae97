#include "viewer/page_view.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "imaging/background_work.h"
#include "imaging/bicubic_resampler.h"
#include "imaging/page_copy.h"
#include "imaging/picture_release.h"
#include "platform/bgr_colour.h"
#include "platform/rounding.h"

namespace folivant {
namespace {

// Pixels of the enlarged page made beyond the exposed area on every side, so
// that small scrolls reuse the window.
constexpr int kWindowBorder = 128;

int WholePixelsAtLeastOne(double value) {
  const double rounded = platform::RoundHalfEven(value);
  if (!(rounded >= 1)) return 1;
  return static_cast<int>(std::min(rounded, 16777215.0));
}

std::int64_t BytesOf(const QImage& picture) {
  return picture.isNull() ? 0 : std::int64_t{picture.bytesPerLine()} * picture.height();
}

}  // namespace

QSize PagePictureSizeInPixels(int width_twips, int height_twips, int twips_per_pixel_x,
                              int twips_per_pixel_y) {
  return {WholePixelsAtLeastOne(static_cast<double>(width_twips) / std::max(1, twips_per_pixel_x)),
          WholePixelsAtLeastOne(static_cast<double>(height_twips) / std::max(1, twips_per_pixel_y))};
}

PageView::PageView(QWidget* parent) : QWidget(parent) {
  setObjectName("ImageVisible");
  // Every exposed pixel is painted, background included.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  // A resampler of its own per window: the two shown pages' windows may be
  // made at once, and a window's weights fit only its own region anyway.
  resize_ = [](const QImage& page, QSize drawn_size, const QRect& region) {
    return BicubicResampler().ResizeRegion(page, drawn_size.width(), drawn_size.height(),
                                           region);
  };
}

void PageView::SetPages(const QImage& first, const QImage& second,
                        const BlitArrangement& arrangement) {
  // The pages shown until now may be the last holders of their memory.
  ReleasePicture(std::move(first_));
  ReleasePicture(std::move(second_));
  first_ = first;
  second_ = second;
  arrangement_ = arrangement;
  resample_failed_ = false;
  DropKept();
  // Copies made ahead for these pages wait for their first paint; those of
  // any other picture will not be drawn.
  KeepCopiesOf(first_.isNull() ? 0 : first_.cacheKey(), second_.isNull() ? 0 : second_.cacheKey());
  update();
}

void PageView::SetZoom(double zoom_x, double zoom_y, bool high_quality_enlarge) {
  if (zoom_x != zoom_x_ || zoom_y != zoom_y_ || high_quality_enlarge != high_quality_) {
    zoom_x_ = zoom_x;
    zoom_y_ = zoom_y;
    high_quality_ = high_quality_enlarge;
    resample_failed_ = false;
    DropWindows();
  }
  update();
}

void PageView::SetBackColour(std::uint32_t colour) {
  back_colour_ = colour & 0x00FFFFFFu;
  update();
}

void PageView::SetResizer(RegionResizer resize) {
  resize_ = std::move(resize);
  resample_failed_ = false;
  DropKept();
  update();
}

void PageView::DropKept() {
  for (Kept& kept : kept_) kept.shrunk = QImage();
  DropWindows();
}

void PageView::DropWindows() {
  for (Kept& kept : kept_) {
    kept.window = QImage();
    kept.window_region = QRect();
    kept.window_drawn_size = QSize();
  }
  for (WindowJob& job : jobs_) job.queued = false;
  ++generation_;
}

bool PageView::WindowsPending() const {
  return std::any_of(std::begin(jobs_), std::end(jobs_),
                     [](const WindowJob& job) { return job.running || job.queued; });
}

BlitPlan PageView::Plan() const {
  return PlanBlitPages({first_.width(), first_.height()}, {second_.width(), second_.height()},
                       arrangement_, width(), height(), zoom_x_, zoom_y_, 1, 1);
}

std::int64_t PageView::HeldBytes() const {
  std::int64_t bytes = 0;
  for (const Kept& kept : kept_) bytes += BytesOf(kept.shrunk) + BytesOf(kept.window);
  for (const ReadyCopy& ready : ready_) bytes += BytesOf(ready.copy);
  return bytes;
}

void PageView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void PageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintArea(painter, event->rect(), WindowMaking::OnWorker);
  if (first_page_report_.Pending() && (!first_.isNull() || !second_.isNull())) {
    const QImage& page = first_.isNull() ? second_ : first_;
    first_page_report_.PagePainted(page.width(), page.height());
  }
  if (!after_page_paint_.empty() && (!first_.isNull() || !second_.isNull())) {
    // Posted, not run here: the painted pixels go to the screen when this
    // paint returns, before the jobs run.
    std::vector<std::function<void()>> jobs;
    jobs.swap(after_page_paint_);
    for (std::function<void()>& job : jobs) QTimer::singleShot(0, this, std::move(job));
  }
}

void PageView::RunAfterNextPagePaint(std::function<void()> job) {
  if (job) after_page_paint_.push_back(std::move(job));
}

void PageView::PaintArea(QPainter& painter, const QRect& area, WindowMaking making) {
  painter.fillRect(area, ColourFromBgr(back_colour_));
  const BlitPlan plan = Plan();
  bool resample = HighQualityEnlargeApplies(high_quality_ ? "1" : "0", zoom_x_, zoom_y_) &&
                  !resample_failed_;
  if (resample && making == WindowMaking::OnWorker) {
    for (int i = 0; i < plan.count; ++i) {
      const PagePlacement& place = plan.pages[i];
      const QRect visible = area & QRect(place.x, place.y, place.width, place.height);
      const QImage& page = Page(place.element);
      const bool grows = place.width > page.width() || place.height > page.height();
      if (!visible.isEmpty() && !page.isNull() && grows)
        RequestWindow(place.element, place, visible.translated(-place.x, -place.y));
    }
  } else if (resample) {
    // Every enlarged page in view gets its window first: if one cannot be
    // made, all pages are stretched alike.
    for (int i = 0; i < plan.count && resample; ++i) {
      const PagePlacement& place = plan.pages[i];
      const QRect visible = area & QRect(place.x, place.y, place.width, place.height);
      const QImage& page = Page(place.element);
      const bool grows = place.width > page.width() || place.height > page.height();
      if (!visible.isEmpty() && !page.isNull() && grows &&
          !EnsureWindow(place.element, place, visible))
        resample = false;
    }
    if (!resample) {
      resample_failed_ = true;
      DropWindows();
    }
  }
  for (int i = 0; i < plan.count; ++i) {
    const PagePlacement& place = plan.pages[i];
    const QRect visible = area & QRect(place.x, place.y, place.width, place.height);
    if (!visible.isEmpty()) DrawPage(painter, place, visible, resample);
  }
}

void PageView::DrawPage(QPainter& painter, const PagePlacement& place, const QRect& visible,
                        bool resample) {
  const QImage& page = Page(place.element);
  if (page.isNull()) return;
  Kept& kept = kept_[place.element];
  const QSize drawn(place.width, place.height);
  const QRect part = visible.translated(-place.x, -place.y);  // in the drawn page
  if (drawn == page.size()) {
    kept.shrunk = QImage();
    kept.window = QImage();
    painter.drawImage(visible.topLeft(), page, part);
    return;
  }
  const bool grows = place.width > page.width() || place.height > page.height();
  if (!grows) {
    kept.window = QImage();
    if (kept.shrunk.size() != drawn) {
      kept.shrunk = QImage();  // let the old copy go before the new one is made
      kept.shrunk = TakeReadyCopy(page, drawn);
      if (kept.shrunk.isNull()) kept.shrunk = JoinCopyInTheMaking(page, drawn);
      if (kept.shrunk.isNull()) kept.shrunk = ShrunkPageCopy(page, drawn);
      ++copies_made_;
    }
    painter.drawImage(visible.topLeft(), kept.shrunk, part);
    return;
  }
  kept.shrunk = QImage();
  const bool window_fits = resample && !kept.window.isNull() && kept.window_drawn_size == drawn;
  if (window_fits && kept.window_region.contains(part)) {
    painter.drawImage(visible.topLeft(), kept.window,
                      part.translated(-kept.window_region.topLeft()));
    return;
  }
  if (!resample) kept.window = QImage();
  DrawStretched(painter, page, place, visible);
  // While the next window is being made, the part the current one still
  // covers keeps its resampled pixels.
  const QRect covered = window_fits ? kept.window_region & part : QRect();
  if (!covered.isEmpty())
    painter.drawImage(covered.topLeft() + QPoint(place.x, place.y), kept.window,
                      covered.translated(-kept.window_region.topLeft()));
}

void PageView::DrawStretched(QPainter& painter, const QImage& page, const PagePlacement& place,
                             const QRect& visible) {
  // The page pixels under `visible`, exactly, in floating point: only the
  // exposed part is stretched, however large the drawn page is.
  const double kx = static_cast<double>(page.width()) / place.width;
  const double ky = static_cast<double>(page.height()) / place.height;
  const QRectF source((visible.x() - place.x) * kx, (visible.y() - place.y) * ky,
                      visible.width() * kx, visible.height() * ky);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QRectF(visible), page, source);
  painter.restore();
}

bool PageView::EnsureWindow(int element, const PagePlacement& place, const QRect& visible) {
  Kept& kept = kept_[element];
  const QSize drawn(place.width, place.height);
  const QRect part = visible.translated(-place.x, -place.y);
  if (!kept.window.isNull() && kept.window_drawn_size == drawn &&
      kept.window_region.contains(part))
    return true;
  const QRect region =
      part.adjusted(-kWindowBorder, -kWindowBorder, kWindowBorder, kWindowBorder) &
      QRect(QPoint(0, 0), drawn);
  kept.window = QImage();  // let the old window go before the new one is made
  QImage window = resize_ ? resize_(Page(element), drawn, region) : QImage();
  if (window.isNull() || window.size() != region.size()) return false;
  kept.window = std::move(window);
  kept.window_region = region;
  kept.window_drawn_size = drawn;
  ++copies_made_;
  return true;
}

QRect PageView::ShownPart(const PagePlacement& place) const {
  QRect shown = rect();
  if (parentWidget() != nullptr) shown &= parentWidget()->rect().translated(-pos());
  return shown.translated(-place.x, -place.y) & QRect(0, 0, place.width, place.height);
}

void PageView::RequestWindow(int element, const PagePlacement& place, const QRect& part) {
  const QSize drawn(place.width, place.height);
  const Kept& kept = kept_[element];
  if (!kept.window.isNull() && kept.window_drawn_size == drawn &&
      kept.window_region.contains(part))
    return;
  WindowJob& job = jobs_[element];
  if (!job.running) {
    StartWindow(element, place, part);
    return;
  }
  if (job.generation == generation_ && job.drawn == drawn && job.region.contains(part)) return;
  // Made next, together with what earlier exposures waiting meanwhile drew
  // stretched, as far as that still shows (a scroll exposes strips).
  QRect wanted = part;
  if (job.queued && job.next_drawn == drawn) wanted |= job.next_part & ShownPart(place);
  job.queued = true;
  job.next_drawn = drawn;
  job.next_part = wanted;
}

void PageView::StartWindow(int element, const PagePlacement& place, const QRect& part) {
  const QSize drawn(place.width, place.height);
  Kept& kept = kept_[element];
  // The new window replaces the kept one, so it also covers what of the
  // kept one still shows: a later repaint there keeps its resampled
  // pixels. A kept window that shows nothing goes now rather than beside
  // the new one.
  QRect wanted = part;
  if (!kept.window.isNull()) {
    const QRect still_shown = kept.window_region & ShownPart(place);
    if (kept.window_drawn_size == drawn && !still_shown.isEmpty())
      wanted |= still_shown;
    else
      kept.window = QImage();
  }
  const QRect region =
      wanted.adjusted(-kWindowBorder, -kWindowBorder, kWindowBorder, kWindowBorder) &
      QRect(QPoint(0, 0), drawn);
  WindowJob& job = jobs_[element];
  job.running = true;
  job.queued = false;
  job.generation = generation_;
  job.drawn = drawn;
  job.region = region;
  // The job holds its inputs by value; its result goes back through the
  // application object and finds the view only if it still exists.
  const std::uint64_t generation = generation_;
  QPointer<PageView> self(this);
  RunOnPageWorker([self, element, generation, drawn, region, page = Page(element),
                   resize = resize_] {
    // A resizer that throws has failed like one that gives no picture
    // (nothing may escape a worker).
    QImage window;
    try {
      if (resize) window = resize(page, drawn, region);
    } catch (const std::exception&) {
      window = QImage();
    }
    PostToInterface(QCoreApplication::instance(),
                    [self, element, generation, drawn, region, window = std::move(window)] {
                      if (self) self->WindowArrived(element, generation, drawn, region, window);
                    });
  });
}

void PageView::WindowArrived(int element, std::uint64_t generation, QSize drawn,
                             const QRect& region, const QImage& window) {
  WindowJob& job = jobs_[element];
  job.running = false;
  const bool current = generation == generation_;
  if (current && (window.isNull() || window.size() != region.size())) {
    // The page cannot be resampled: every page is stretched until the
    // pages or the zoom change.
    resample_failed_ = true;
    DropWindows();
    update();
    return;
  }
  const BlitPlan plan = Plan();
  for (int i = 0; i < plan.count; ++i) {
    const PagePlacement& place = plan.pages[i];
    if (place.element != element) continue;
    const QSize placed(place.width, place.height);
    if (current && placed == drawn) {
      Kept& kept = kept_[element];
      kept.window = window;
      kept.window_region = region;
      kept.window_drawn_size = drawn;
      ++copies_made_;
      update(region.translated(place.x, place.y));
    }
    if (job.queued && placed == job.next_drawn) {
      job.queued = false;
      const QRect part = job.next_part & ShownPart(place);
      if (!part.isEmpty()) RequestWindow(element, place, part);
    }
  }
  job.queued = false;
}

PageView::CopyTarget PageView::TargetFor(const QImage& page, QSize drawn) const {
  return TargetFor(page, drawn, CurrentLayout());
}

PageView::CopyTarget PageView::TargetFor(const QImage& page, QSize drawn, const LayoutKey& layout) {
  CopyTarget target;
  target.page_key = page.cacheKey();
  target.page_size = page.size();
  target.drawn = drawn;
  target.zoom_x = layout.zoom_x;
  target.zoom_y = layout.zoom_y;
  target.arrangement = layout.arrangement;
  target.view_size = layout.size;
  return target;
}

PageView::LayoutKey PageView::KeyOf(const CopyTarget& target) {
  return {target.zoom_x, target.zoom_y, target.arrangement, target.view_size};
}

bool PageView::Expected(const LayoutKey& layout) const {
  return layout == CurrentLayout() ||
         std::any_of(planned_layouts_.begin(), planned_layouts_.end(),
                     [&](const auto& planned) { return planned.second == layout; });
}

std::uint64_t PageView::PlannedStamp(const LayoutKey& layout) const {
  for (const auto& [stamp, key] : planned_layouts_)
    if (key == layout) return stamp;
  // A few are enough: the next turn's, and the one before a late change.
  constexpr std::size_t kPlannedLayouts = 4;
  if (planned_layouts_.size() >= kPlannedLayouts) planned_layouts_.erase(planned_layouts_.begin());
  constexpr std::uint64_t kPlannedBit = std::uint64_t{1} << 63;
  planned_layouts_.emplace_back(kPlannedBit | ++planned_stamp_, layout);
  return planned_layouts_.back().first;
}

QImage PageView::TakeReadyCopy(const QImage& page, QSize drawn) {
  const CopyTarget target = TargetFor(page, drawn);
  for (auto it = ready_.begin(); it != ready_.end(); ++it) {
    if (it->target == target) {
      QImage copy = std::move(it->copy);
      ready_.erase(it);
      return copy;
    }
  }
  return QImage();
}

void PageView::KeepCopiesOf(qint64 first_key, qint64 second_key) {
  const auto kept = [&](const CopyTarget& target) {
    return target.page_key != 0 && (target.page_key == first_key || target.page_key == second_key);
  };
  std::erase_if(ready_, [&](const ReadyCopy& ready) { return !kept(ready.target); });
  std::erase_if(copy_jobs_, [&](const CopyJob& job) { return !kept(job.target); });
}

void PageView::PrepareNextPages(const QImage& first, const QImage& second) {
  // What the current layout would draw the pictures at, page by page.
  PrepareCopies(first, second, Plan(), CurrentLayout(), first_.size(), second_.size());
}

void PageView::PrepareNextPages(const QImage& first, const QImage& second, const NextLayout& next) {
  const LayoutKey layout{next.zoom_x, next.zoom_y, next.arrangement, next.view_size};
  PlannedStamp(layout);
  PrepareCopies(first, second,
                PlanBlitPages({next.first.width(), next.first.height()},
                              {next.second.width(), next.second.height()}, next.arrangement,
                              next.view_size.width(), next.view_size.height(), next.zoom_x, next.zoom_y, 1, 1),
                layout, next.first, next.second);
}

void PageView::PrepareCopies(const QImage& first, const QImage& second, const BlitPlan& plan,
                             const LayoutKey& layout, QSize first_size, QSize second_size) {
  // Only a page of the size the plan was made for in its place, drawn
  // smaller than itself there, gets a copy.
  std::vector<std::pair<CopyTarget, QImage>> wanted;
  for (int i = 0; i < plan.count; ++i) {
    const PagePlacement& place = plan.pages[i];
    const QImage& next = place.element == 0 ? first : second;
    const QSize planned = place.element == 0 ? first_size : second_size;
    const QSize drawn(place.width, place.height);
    if (next.isNull() || planned.isEmpty() || next.size() != planned) continue;
    if (drawn == next.size() || place.width > next.width() || place.height > next.height()) continue;
    wanted.emplace_back(TargetFor(next, drawn, layout), next);
  }
  const auto is_wanted = [&](const CopyTarget& target) {
    return std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == target; });
  };
  std::erase_if(ready_, [&](const ReadyCopy& ready) { return !is_wanted(ready.target); });
  std::erase_if(copy_jobs_, [&](const CopyJob& job) { return !is_wanted(job.target); });

  // Named variables rather than structured bindings: the lambdas below
  // capture them, which clang before 16 does not allow for bindings.
  for (const auto& want : wanted) {
    const CopyTarget& target = want.first;
    const QImage& page = want.second;
    const bool held = std::any_of(ready_.begin(), ready_.end(), [&](const ReadyCopy& r) { return r.target == target; }) ||
                      std::any_of(copy_jobs_.begin(), copy_jobs_.end(), [&](const CopyJob& j) { return j.target == target; });
    if (held) continue;
    const std::uint64_t id = ++next_copy_job_;
    auto result = std::make_shared<CopyResult>();
    copy_jobs_.push_back({id, target, result});
    // The job holds the page and its result by value; its result finds the
    // view only if the view still exists. It runs at once on a thread of
    // the page workers' own beyond their usual number: the workers may be
    // busy decoding for a tenth of a second, and the reader may turn
    // before that.
    QPointer<PageView> self(this);
    PageWorkers().reserveThread();
    PageWorkers().startOnReservedThread([self, id, target, page, result] {
      {
        const std::lock_guard lock(result->mutex);
        result->started = true;
      }
      // Nothing may escape a worker: a copy that cannot be made is none.
      QImage copy;
      try {
        copy = ShrunkPageCopy(page, target.drawn);
      } catch (const std::exception&) {
        copy = QImage();
      }
      {
        const std::lock_guard lock(result->mutex);
        result->copy = copy;
        result->done = true;
      }
      result->finished.notify_all();
      PostToInterface(QCoreApplication::instance(), [self, id, target, copy = std::move(copy)] {
        if (self) self->CopyArrived(id, target, copy);
      });
    });
  }
}

QImage PageView::JoinCopyInTheMaking(const QImage& page, QSize drawn) {
  const CopyTarget target = TargetFor(page, drawn);
  const auto it = std::find_if(copy_jobs_.begin(), copy_jobs_.end(), [&](const CopyJob& j) { return j.target == target; });
  if (it == copy_jobs_.end()) return QImage();
  // Its arrival finds no job and is dropped.
  const std::shared_ptr<CopyResult> result = it->result;
  copy_jobs_.erase(it);
  std::unique_lock lock(result->mutex);
  if (!result->started) return QImage();
  result->finished.wait(lock, [&] { return result->done; });
  return result->copy.size() == drawn ? result->copy : QImage();
}

void PageView::CopyArrived(std::uint64_t job, const CopyTarget& target, const QImage& copy) {
  const auto it = std::find_if(copy_jobs_.begin(), copy_jobs_.end(), [&](const CopyJob& j) { return j.id == job; });
  // Dropped meanwhile: the pictures to come changed.
  if (it == copy_jobs_.end()) return;
  copy_jobs_.erase(it);
  if (copy.size() != target.drawn) return;
  // The layout it was made for neither holds nor is to come: it would
  // never be drawn.
  if (!Expected(KeyOf(target))) return;
  ready_.push_back({target, copy});
}

std::uint64_t PageView::LayoutStamp() const {
  const LayoutKey now = CurrentLayout();
  if (!(now == stamped_layout_)) {
    stamped_layout_ = now;
    ++layout_stamp_;
  }
  return layout_stamp_;
}

PageCopyPlan PageView::PlanCopy(int element) const {
  const BlitPlan plan = Plan();
  for (int i = 0; i < plan.count; ++i) {
    const PagePlacement& place = plan.pages[i];
    const QImage& shown = Page(place.element);
    if (place.element != element || shown.isNull()) continue;
    // Only a shrunk page is drawn from a copy.
    if (place.width > shown.width() || place.height > shown.height() ||
        (place.width == shown.width() && place.height == shown.height()))
      return {};
    return {shown.size(), QSize(place.width, place.height), LayoutStamp()};
  }
  return {};
}

PageCopyPlan PageView::PlanCopy(int element, const NextLayout& next) const {
  const BlitPlan plan =
      PlanBlitPages({next.first.width(), next.first.height()}, {next.second.width(), next.second.height()},
                    next.arrangement, next.view_size.width(), next.view_size.height(), next.zoom_x, next.zoom_y, 1, 1);
  const QSize page_size = element == 0 ? next.first : next.second;
  for (int i = 0; i < plan.count; ++i) {
    const PagePlacement& place = plan.pages[i];
    if (place.element != element || page_size.isEmpty()) continue;
    // Only a shrunk page is drawn from a copy.
    if (place.width > page_size.width() || place.height > page_size.height() ||
        (place.width == page_size.width() && place.height == page_size.height()))
      return {};
    return {page_size, QSize(place.width, place.height),
            PlannedStamp({next.zoom_x, next.zoom_y, next.arrangement, next.view_size})};
  }
  return {};
}

void PageView::AdoptCopy(const QImage& page, const PageCopyPlan& plan, const QImage& copy) {
  if (page.isNull() || page.size() != plan.page_size || copy.size() != plan.drawn) return;
  // Made for the current layout, or for one worked out for a coming turn.
  LayoutKey layout;
  if (plan.layout == LayoutStamp()) {
    layout = CurrentLayout();
  } else {
    const auto planned = std::find_if(planned_layouts_.begin(), planned_layouts_.end(),
                                      [&](const auto& known) { return known.first == plan.layout; });
    if (planned == planned_layouts_.end()) return;
    layout = planned->second;
  }
  const CopyTarget target = TargetFor(page, plan.drawn, layout);
  std::erase_if(ready_, [&](const ReadyCopy& ready) { return ready.target == target; });
  std::erase_if(copy_jobs_, [&](const CopyJob& job) { return job.target == target; });
  ready_.push_back({target, copy});
}

}  // namespace folivant
