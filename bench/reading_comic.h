#pragma once
// What the whole-window reading benches share: a CBZ of drawn comic pages
// made in a private temporary folder, the event loop run until a condition
// holds, the pages the page cache holds, and a watch on the page view's
// paints that notes when the new pages are drawn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench/anchor_tool.h"
#include "containers/background_extraction.h"
#include "imaging/page_cache.h"

namespace folivant::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A comic-like page: white margins, panels of shaded texture with dark
// frames, a little noise so that its JPEG is about the size of a scan.
inline QImage DrawnComicPage(int width, int height, int seed) {
  QImage page(width, height, QImage::Format_RGB32);
  std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < width; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int grain = static_cast<int>(noise & 15);
      const int r = ((x >> 3) + (y >> 4) + seed * 40) & 0xFF;
      const int g = ((y >> 3) ^ (x >> 5)) & 0xFF;
      const int b = ((x + y) / 24 + seed * 70) & 0xFF;
      row[x] = qRgb(std::min(255, r / 2 + 100 + grain), std::min(255, g / 2 + 90 + grain),
                    std::min(255, b / 2 + 80 + grain));
    }
  }
  QPainter painter(&page);
  // Margins, gutters and frames scale with the page (the numbers are a
  // 4000 x 6000 page's).
  const double unit = width / 4000.0;
  const int margin = static_cast<int>(200 * unit), gap = static_cast<int>(120 * unit), columns = 2, rows = 3;
  const int panel_w = (width - 2 * margin - (columns - 1) * gap) / columns;
  const int panel_h = (height - 2 * margin - (rows - 1) * gap) / rows;
  QRegion white(0, 0, width, height);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      white -= QRegion(margin + c * (panel_w + gap), margin + r * (panel_h + gap), panel_w, panel_h);
  painter.setClipRegion(white);
  painter.fillRect(page.rect(), Qt::white);
  painter.setClipping(false);
  painter.setPen(QPen(Qt::black, std::max(2, static_cast<int>(14 * unit))));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      painter.drawRect(margin + c * (panel_w + gap), margin + r * (panel_h + gap), panel_w, panel_h);
  return page;
}

// A CBZ of `pages` JPEG pages of width x height (`distinct` different
// pictures, repeated), stored with `zip -0`, in a private temporary folder
// with a work folder beside it; the folder is removed with the object.
struct DrawnComic {
  std::string root;
  std::string comic;
  std::string work;
  bool made = false;

  DrawnComic(const std::string& name, int pages, int distinct, int width, int height) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/folivant-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    work = root + "/work/";
    std::filesystem::create_directories(root + "/pages");
    std::filesystem::create_directories(work);
    std::vector<std::string> zip = {"/usr/bin/zip", "-q", "-0", "-j", root + "/comic.cbz"};
    std::vector<std::string> pictures;
    for (int i = 0; i < distinct; ++i) {
      pictures.push_back(root + "/pages/picture" + std::to_string(i) + ".jpg");
      if (!DrawnComicPage(width, height, i).save(QString::fromStdString(pictures.back()), "JPG", 90)) return;
    }
    for (int i = 1; i <= pages; ++i) {
      char page_name[32];
      std::snprintf(page_name, sizeof page_name, "/pages/page%03d.jpg", i);
      std::filesystem::copy_file(pictures[static_cast<std::size_t>((i - 1) % distinct)], root + page_name);
      zip.push_back(root + page_name);
    }
    if (!RunToolOnce(zip)) return;
    comic = root + "/comic.cbz";
    made = true;
  }
  ~DrawnComic() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  DrawnComic(const DrawnComic&) = delete;
  DrawnComic& operator=(const DrawnComic&) = delete;
};

// Runs the event loop until `done()` holds or `cap_ms` passed; whether it
// holds. The loop sleeps in the event dispatcher between events, so the
// waiting itself adds no lateness.
inline bool RunEventsUntil(const std::function<bool()>& done, int cap_ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  check.setTimerType(Qt::PreciseTimer);
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer cap;
  cap.setSingleShot(true);
  QObject::connect(&cap, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start();
  cap.start(cap_ms);
  loop.exec();
  return done();
}

// The pages whose pictures the page cache holds now.
inline std::set<int> CachedPages() {
  std::set<int> pages;
  for (const PictureCache& slot : PageCache())
    if (slot.mPagNumber != -1 && !slot.mPictureData.isNull()) pages.insert(slot.mPagNumber);
  return pages;
}

// Sees the page view's paints, and notes when the first paint that ends
// with `shown()` true ends after it was armed.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(QWidget& view) : view_(view) { view_.installEventFilter(this); }
  ~PaintWatch() override { view_.removeEventFilter(this); }
  void Arm(std::function<bool()> shown) {
    shown_ = std::move(shown);
    drawn_ = false;
  }
  bool Drawn() const { return drawn_; }
  Clock::time_point End() const { return end_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || event->type() != QEvent::Paint || inside_) return false;
    // The widget paints inside this call, so the time after it is the end
    // of the paint.
    inside_ = true;
    static_cast<QObject&>(view_).event(event);
    inside_ = false;
    if (!drawn_ && shown_ && shown_()) {
      end_ = Clock::now();
      drawn_ = true;
    }
    return true;
  }

 private:
  QWidget& view_;
  std::function<bool()> shown_;
  bool drawn_ = false;
  bool inside_ = false;
  Clock::time_point end_;
};

// The run's own cache root (XDG_CACHE_HOME, where the pre-extraction
// child extracts), removed at exit.
struct PrivateCacheRoot {
  std::string root;
  PrivateCacheRoot() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/folivant-bench-cache-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    ::setenv("XDG_CACHE_HOME", root.c_str(), 1);
  }
  ~PrivateCacheRoot() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

// A reading bench's main(): as the pre-extraction child that the window
// starts (this program run with the child's arguments: the program's child
// does its work at the first tick of a 1 s timer, then ends), or the
// benchmarks with a cache root of their own.
inline int ReadingBenchMain(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const std::optional<PreExtractArguments> child = ParsePreExtractArguments(arguments)) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return RunBackgroundExtraction(*child);
  }
  const PrivateCacheRoot cache;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace folivant::bench
