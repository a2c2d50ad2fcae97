#include "imaging/spread_sampling.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <utility>

#include "imaging/background_work.h"
#include "imaging/spread_detection.h"
#include "platform/answering/answer_wait.h"

namespace folivant {

namespace {

// More than this many ratios covering more than half of the document is
// sample enough.
constexpr std::size_t kEnoughRatios = 30;
// Past the budget, sampling stops as soon as more than this many are known.
constexpr std::size_t kFewestRatiosAfterBudget = 12;
constexpr int kStopTestEvery = 3;
// Pages 1 and 2 (covers, title pages) often differ from the rest.
constexpr int kLastUnsampledPage = 2;

// One sample handed to a worker. The worker writes `ratio` or `error` and
// then sets `done`; the interface thread reads them only after seeing
// `done`. A sample the scan no longer wants is marked `dropped` and its
// decode is skipped when it has not begun.
struct SampleSlot {
  SampleDecode decode;
  std::optional<double> ratio;
  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::atomic<bool> dropped{false};
};

// A position of the scan as located: its sample on a worker, or nothing to
// wait for (pages 1 and 2, a page not found), or an error of the locating
// that is raised when the scan reaches the position.
struct LocatedPosition {
  std::shared_ptr<SampleSlot> slot;
  std::exception_ptr error;
};

void StartDecode(const std::shared_ptr<SampleSlot>& slot) {
  RunOnPageWorker([slot] {
    if (!slot->dropped.load(std::memory_order_acquire)) {
      try {
        slot->ratio = slot->decode();
      } catch (const std::exception&) {
        // A page that fails to decode is simply not sampled.
      } catch (...) {
        slot->error = std::current_exception();
      }
    }
    // The decode may hold an extracted copy of the page, deleted with it:
    // that happens on the interface thread, where the work folder is
    // managed. The queued call also wakes a waiting scan at once.
    SampleDecode finished = std::move(slot->decode);
    slot->done.store(true, std::memory_order_release);
    if (QCoreApplication* app = QCoreApplication::instance())
      PostToInterface(app, [finished = std::move(finished)] {});
  });
}

LocatedPosition Locate(SamplePositions& positions, const SpreadScanEnvironment& env) {
  LocatedPosition located;
  try {
    const std::optional<int> page = positions.Next(env.page_count);
    if (!page) return located;
    SampleDecode decode;
    try {
      decode = env.locate_sample(*page);
    } catch (const std::exception&) {
      // Not found: nothing to sample.
    }
    if (!decode) return located;
    located.slot = std::make_shared<SampleSlot>();
    located.slot->decode = std::move(decode);
    StartDecode(located.slot);
  } catch (...) {
    located.error = std::current_exception();
  }
  return located;
}

bool StillWanted(const SpreadScanEnvironment& env) { return !env.still_wanted || env.still_wanted(); }

// Positions located beyond the one awaited: enough for two workers to have
// the next sample queued while the interface thread locates. Not more with
// more workers: locating extracts the page on the interface thread, and
// what is located past the point where sampling stops is thrown away.
int Lookahead() { return 2 * std::min(2, std::max(1, PageWorkers().maxThreadCount())); }

}  // namespace

SampleStopRule::SampleStopRule(const platform::Clock& clock, int budget_ms)
    : clock_(clock), deadline_(clock.MonotonicMs() + budget_ms) {}

bool SampleStopRule::StopsAfter(int step, std::size_t known, const std::function<int()>& page_count) const {
  if (step % kStopTestEvery != 0) return false;
  if (known > kEnoughRatios && static_cast<double>(page_count()) / static_cast<double>(known) < 2) return true;
  return clock_.MonotonicMs() > deadline_ && known > kFewestRatiosAfterBudget;
}

std::optional<int> SamplePositions::Next(const std::function<int()>& page_count) {
  if (page_ > page_count()) page_ = 1;
  const int page = page_++;
  if (page > kLastUnsampledPage) return page;
  return std::nullopt;
}

SampleOutcome SampleRatiosOnWorkers(int budget_ms, int start_page, const SpreadScanEnvironment& env) {
  const platform::Clock& clock = env.clock ? *env.clock : platform::GetClock();
  SampleOutcome outcome;
  const int positions = env.page_count();
  SamplePositions pages(start_page);
  const SampleStopRule stop(clock, budget_ms);
  const int lookahead = Lookahead();

  std::deque<LocatedPosition> ahead;
  // However the scan ends, the samples located beyond it are not decoded
  // when they have not begun, and their results are never read.
  struct DropAhead {
    std::deque<LocatedPosition>& ahead;
    ~DropAhead() {
      for (const LocatedPosition& position : ahead)
        if (position.slot) position.slot->dropped.store(true, std::memory_order_release);
    }
  } drop{ahead};

  int located = 0;
  for (int step = 1; step <= positions; ++step) {
    while (located < positions && located - step < lookahead) {
      ahead.push_back(Locate(pages, env));
      ++located;
      // Finding a page may extract it: the window gets its events between
      // two pages rather than after the whole run ahead.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!StillWanted(env)) {
        outcome.abandoned = true;
        return outcome;
      }
    }
    const LocatedPosition position = std::move(ahead.front());
    ahead.pop_front();
    if (position.error) std::rethrow_exception(position.error);
    if (const std::shared_ptr<SampleSlot>& slot = position.slot) {
      const auto ready = [&] { return slot->done.load(std::memory_order_acquire) || !StillWanted(env); };
      bool waited = true;
      if (env.wait_for_sample) {
        waited = env.wait_for_sample(ready);
      } else {
        platform::WaitOnInterface(ready, platform::kWindowPaintingOnly);
      }
      if (!waited || !StillWanted(env)) {
        slot->dropped.store(true, std::memory_order_release);
        outcome.abandoned = true;
        return outcome;
      }
      if (slot->error) std::rethrow_exception(slot->error);
      if (slot->ratio) outcome.ratios.push_back(*slot->ratio);
    }
    if (stop.StopsAfter(step, outcome.ratios.size(), env.page_count)) break;
  }
  return outcome;
}

}  // namespace folivant
