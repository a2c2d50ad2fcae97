#include "tests/support/freed_bytes_watch.h"

#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>

#if defined(__SANITIZE_ADDRESS__)
#define FOLIVANT_FREED_BYTES_WATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIVANT_FREED_BYTES_WATCH 0
#endif
#endif
#ifndef FOLIVANT_FREED_BYTES_WATCH
#define FOLIVANT_FREED_BYTES_WATCH 1
#endif

namespace folivant::testing {
namespace {

constexpr std::size_t kMaxPatterns = 4;
constexpr std::size_t kMaxPatternBytes = 128;

// Set up before `watching` turns on and left alone while it is on: free()
// reads them from any thread without a lock. Nothing here allocates.
struct Pattern {
  char bytes[kMaxPatternBytes];
  std::size_t size;
};
Pattern g_patterns[kMaxPatterns];
std::size_t g_pattern_count = 0;
std::atomic<bool> g_watching{false};
std::atomic<int> g_found{0};

[[maybe_unused]] void Inspect(const void* block) {
  const std::size_t size = ::malloc_usable_size(const_cast<void*>(block));
  for (std::size_t i = 0; i < g_pattern_count; ++i) {
    if (::memmem(block, size, g_patterns[i].bytes, g_patterns[i].size) != nullptr) {
      g_found.fetch_add(1);
      return;
    }
  }
}

}  // namespace

bool FreedBytesWatch::Available() { return FOLIVANT_FREED_BYTES_WATCH != 0; }

FreedBytesWatch::FreedBytesWatch(std::initializer_list<std::string_view> patterns) {
  if (g_watching.load() || patterns.size() > kMaxPatterns) std::abort();
  g_pattern_count = 0;
  for (const std::string_view pattern : patterns) {
    if (pattern.size() < 8 || pattern.size() > kMaxPatternBytes) std::abort();
    Pattern& kept = g_patterns[g_pattern_count++];
    ::memcpy(kept.bytes, pattern.data(), pattern.size());
    kept.size = pattern.size();
  }
  g_found.store(0);
  g_watching.store(true);
}

FreedBytesWatch::~FreedBytesWatch() { g_watching.store(false); }

int FreedBytesWatch::Found() const { return g_found.load(); }

}  // namespace folivant::testing

#if FOLIVANT_FREED_BYTES_WATCH
// The C library's own free, which this program's free() hands every block
// on to.
extern "C" void __libc_free(void* block) noexcept;

extern "C" void free(void* block) noexcept {
  if (block != nullptr && folivant::testing::g_watching.load(std::memory_order_acquire)) {
    folivant::testing::Inspect(block);
  }
  __libc_free(block);
}

// The C library's own realloc.
extern "C" void* __libc_realloc(void* block, std::size_t size) noexcept;

// A block that realloc moves is freed inside the C library, and one it
// shrinks gives its tail back there, neither through free() above. While a
// watch is on, realloc does neither: a block that fits stays as it is,
// whole; a larger one is a new block, the old one copied into it and freed
// through free(), which searches it. Every block so grown moves, whether
// the C library would have grown it in place or not: where it is put is
// the allocator's choice, which the program cannot wipe before.
extern "C" void* realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr || !folivant::testing::g_watching.load(std::memory_order_acquire)) {
    return __libc_realloc(block, size);
  }
  if (size == 0) {
    // As the C library's: the block is freed, and no block given.
    free(block);
    return nullptr;
  }
  const std::size_t had = ::malloc_usable_size(block);
  if (size <= had) return block;
  void* moved = ::malloc(size);
  if (moved == nullptr) return nullptr;
  ::memcpy(moved, block, had);
  free(block);
  return moved;
}
#endif
