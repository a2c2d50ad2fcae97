// The filters that split a picture across threads give the same bytes with
// one thread as with many, at every vector level, on pictures large enough
// to be split (with a part boundary off any row or band multiple) and in
// place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "filters/imfx.h"
#include "tests/support/test_support.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// A noisy page with flat runs and a few pixels whose top byte is special.
Pixels NoisyPage(int w, int h) {
  std::mt19937 rnd(7);
  Pixels px(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint32_t v = rnd();
    px[i] = (i / 97) % 3 == 0 ? 0x00E8E0D0u : (v % 61 == 0 ? v : v & 0x00FFFFFFu);
  }
  return px;
}

// Runs `filter` with IMFX_THREADS set to `threads` (empty: unset); the
// variable is as it was afterwards.
template <typename Filter>
Pixels RunWith(const char* threads, Filter filter) {
  const folivant::testing::ScopedEnv env("IMFX_THREADS", threads[0] == '\0' ? nullptr : threads);
  return filter();
}

class ImfxThreads : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { level_.emplace("IMFX_VECTOR_LEVEL", GetParam()); }
  void TearDown() override { level_.reset(); }

 private:
  std::optional<folivant::testing::ScopedEnv> level_;
};

TEST_P(ImfxThreads, OneThreadAndManyGiveTheSameBytes) {
  const int w = 1237, h = 1711;  // about 2 MP: several parts for each filter
  const Pixels page = NoisyPage(w, h);
  const auto n = static_cast<std::int32_t>(page.size());
  struct Case {
    const char* name;
    std::function<Pixels()> run;
  };
  const Case cases[] = {
      {"smooth 4",
       [&] {
         Pixels out(page.size());
         EXPECT_EQ(imfx_Smooth(FilterCallGuard, 4, w, h, page.data(), out.data()), 1);
         return out;
       }},
      {"smooth 13",
       [&] {
         Pixels out(page.size());
         EXPECT_EQ(imfx_Smooth(FilterCallGuard, 13, w, h, page.data(), out.data()), 1);
         return out;
       }},
      {"smooth 3 in place",
       [&] {
         Pixels out = page;
         EXPECT_EQ(imfx_Smooth(FilterCallGuard, 3, w, h, out.data(), out.data()), 1);
         return out;
       }},
      {"normalise, strongest",
       [&] {
         Pixels out(page.size());
         EXPECT_EQ(imfx_NormalizeColorsBrightSaturation(FilterCallGuard, 1.9, 50, 1.25, 0.16,
                                                        0.16, 1.8, n, page.data(), out.data()),
                   1);
         return out;
       }},
      {"normalise in place",
       [&] {
         Pixels out = page;
         EXPECT_EQ(imfx_NormalizeColorsBrightSaturation(FilterCallGuard, 1.15, -20, -0.4, 0.06,
                                                        0.11, 1.2, n, out.data(), out.data()),
                   1);
         return out;
       }},
  };
  for (const Case& test : cases) {
    const Pixels one = RunWith("1", test.run);
    EXPECT_NE(one, page) << test.name;  // the filter really changes the page
    for (const char* threads : {"2", "3", "8", ""})
      EXPECT_EQ(RunWith(threads, test.run), one) << test.name << " with " << threads;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVectorLevel, ImfxThreads, ::testing::Values("0", "1", "2"));

}  // namespace
