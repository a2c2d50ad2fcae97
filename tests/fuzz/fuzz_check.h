#pragma once
// The fuzz targets' invariant check: a broken invariant is reported with
// what it was and aborts, so libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

namespace folivant::fuzz {

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace folivant::fuzz
