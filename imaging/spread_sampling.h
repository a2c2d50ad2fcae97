#pragma once
// The sampling half of double-page spread detection: which pages are
// sampled, in which order, and when the sample is enough. Two ways to take
// the samples share these rules: one page after the other on the calling
// thread, or located on the interface thread and decoded on the page
// workers while the window keeps painting.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace folivant {

struct SpreadScanEnvironment;

// When sampling stops. Tested after every third position with the ratios
// known at that moment: more than 30 that cover more than half of the
// document, or more than 12 once the budget has passed.
class SampleStopRule {
 public:
  // The budget starts now.
  SampleStopRule(const platform::Clock& clock, int budget_ms);
  // True when sampling stops after position `step` (1-based) with `known`
  // ratios; `page_count` is read only when the first test needs it.
  bool StopsAfter(int step, std::size_t known, const std::function<int()>& page_count) const;

 private:
  const platform::Clock& clock_;
  std::int64_t deadline_;
};

// The page sampled at each position: start_page, start_page + 1, ...
// wrapping to page 1 when past the current page count; pages 1 and 2 are
// never sampled (the position gives nothing).
class SamplePositions {
 public:
  explicit SamplePositions(int start_page) : page_(start_page) {}
  // The page of the next position, or nothing for pages 1 and 2.
  std::optional<int> Next(const std::function<int()>& page_count);

 private:
  int page_;
};

// Why a scan on the workers gave no sample: another document came or the
// window closed while it waited.
struct SampleOutcome {
  std::vector<double> ratios;
  bool abandoned = false;
};

// The ratios through env.locate_sample, the decodes on the page workers.
// The same pages are asked for in the same order as by the one-by-one way,
// and every stop test is made once the samples up to its position are
// known; a few positions beyond it are located and decoded ahead, and
// dropped when the scan stops before them. A decode that raises a standard
// error counts as nothing, as a failed load does; any other error reaches
// the caller once its position is reached.
SampleOutcome SampleRatiosOnWorkers(int budget_ms, int start_page, const SpreadScanEnvironment& env);

}  // namespace folivant
