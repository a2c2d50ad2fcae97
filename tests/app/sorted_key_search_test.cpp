// The lookup of a key among ascending keys: right answers, and a number of
// probes that stays logarithmic however the keys are spread.
#include "app/sorted_key_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace folivant {
namespace {

std::int32_t MostProbes(std::size_t n) {
  return 3 + 2 * static_cast<std::int32_t>(std::ceil(std::log2(static_cast<double>(n))));
}

// Looks up every key and a key between each two neighbours, below the first
// and above the last; checks each answer against the array itself and
// returns the most probes any lookup took.
std::int32_t CheckEveryLookup(const std::vector<double>& keys) {
  std::int32_t worst = 0;
  const auto check = [&](double key) {
    const SortedKeySearch s = FindSortedKey(keys, key);
    const auto expected = static_cast<std::int32_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    const bool present = expected < static_cast<std::int32_t>(keys.size()) && keys[expected] == key;
    EXPECT_EQ(s.found, present) << key;
    EXPECT_EQ(s.position, expected) << key;
    worst = std::max(worst, s.probes);
    return s.found == present && s.position == expected;
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!check(keys[i])) break;
    const double next = i + 1 < keys.size() ? keys[i + 1] : keys[i] * 2 + 1;
    if (!check(keys[i] + (next - keys[i]) / 2)) break;
  }
  check(keys.front() - 1);
  return worst;
}

TEST(SortedKeySearch, FindsEveryKeyInLogarithmicProbesHoweverTheKeysAreSpread) {
  constexpr int n = 100'000;
  struct Case {
    const char* name;
    std::function<double(int)> key;  // element i, ascending in i
  };
  const std::vector<Case> cases = {
      {"even", [](int i) { return 10'000.0 * i; }},
      {"even with a sentinel 0 far below", [](int i) { return i == 0 ? 0 : 1e12 + 10.0 * i; }},
      {"one key far above the others", [](int i) { return i == n - 1 ? 1e29 : 10.0 * i; }},
      {"one key far below the others", [](int i) { return i == 0 ? -1e29 : 1e12 + i; }},
      {"growing exponentially", [](int i) { return std::pow(1.0007, i); }},
      {"clustered at both ends", [](int i) { return i < n / 2 ? i : 1e15 + i; }},
      {"spanning the whole double range", [](int i) {
         return i == 0 ? -std::numeric_limits<double>::max() : i == n - 1 ? std::numeric_limits<double>::max() : i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> keys(n);
    for (int i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = c.key(i);
    ASSERT_TRUE(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end());
    EXPECT_LE(CheckEveryLookup(keys), MostProbes(keys.size()));
  }
}

TEST(SortedKeySearch, EvenlySpreadKeysAreFoundInAFewProbes) {
  // Fingerprint-like keys after the sentinel: the interpolation lands at
  // once, so the bisection fallback costs nothing here.
  std::vector<double> keys = {0};
  for (int i = 1; i <= 100'000; ++i) keys.push_back(5e9 + 30'000.0 * i);
  std::int32_t worst = 0;
  for (std::size_t i = 1; i < keys.size(); ++i) worst = std::max(worst, FindSortedKey(keys, keys[i]).probes);
  EXPECT_LE(worst, 5);
}

TEST(SortedKeySearch, SmallAndEmptyArrays) {
  struct Case {
    std::vector<double> keys;
    double key;
    bool found;
    std::int32_t position;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {{}, 5, false, 0},
      {{0}, 0, true, 0},
      {{0}, 5, false, 1},
      {{0}, -5, false, 0},
      {{0, 10}, 10, true, 1},
      {{0, 10}, 5, false, 1},
      {{0, 10}, 15, false, 2},
      {{0, 1000, 2000, 3000}, 2600, false, 3},
      {{0, 1000, 2000, 3000}, 1000, true, 1},
      {{0, 1000, 2000, 3000}, 500, false, 1},
      {{0, 1000, 2000, 3000}, 2000, true, 2},
      {{0, 1000, 2000, 3000}, 1e300, false, 4},
      {{0, 1000, 2000, 3000}, nan, false, 0},
      {{0, 1000, 2000, 3000}, std::numeric_limits<double>::infinity(), false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys.size()) + " keys, " + std::to_string(c.key));
    const SortedKeySearch s = FindSortedKey(c.keys, c.key);
    EXPECT_EQ(s.found, c.found);
    EXPECT_EQ(s.position, c.position);
  }
}

}  // namespace
}  // namespace folivant
