#include "platform/free_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace folivant::platform {
namespace {

// The process's resident memory in KiB.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Small blocks freed below one still in use stay resident until given back.
TEST(FreeHeapTest, PagesOfFreedBlocksBelowLiveOnesAreGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps a heap of its own";
#endif
  constexpr int kBlocks = 32 * 1024;
  constexpr std::size_t kBlockSize = 1000;  // below the allocator's mmap threshold
  std::vector<char*> blocks;
  blocks.reserve(kBlocks);
  for (int i = 0; i < kBlocks; ++i) {
    char* block = static_cast<char*>(std::malloc(kBlockSize));
    ASSERT_NE(block, nullptr);
    std::memset(block, i & 0xFF, kBlockSize);
    blocks.push_back(block);
  }
  char* above = static_cast<char*>(std::malloc(kBlockSize));
  std::memset(above, 1, kBlockSize);
  for (char* block : blocks) std::free(block);
  const long held = ResidentKib();

  ReturnFreeHeapPages();
  const long after = ResidentKib();
  std::free(above);
  EXPECT_LT(after, held - 16 * 1024) << "about 31 MiB of freed blocks stayed resident";
}

// The heaps the allocator keeps, as its own report counts them.
int HeapCount() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* report = ::open_memstream(&text, &size);
  if (report == nullptr) return -1;
  ::malloc_info(0, report);
  std::fclose(report);
  int heaps = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
  std::free(text);
  return heaps;
}

// Threads started afterwards allocate from the main thread's heap: no heap
// is added for them.
TEST(FreeHeapTest, ThreadsStartedAfterSharingAllocateFromTheMainHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps a heap of its own";
#endif
  ShareOneHeap();
  const int before = HeapCount();
  ASSERT_GE(before, 1);
  int during = 0;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&, i] {
      char* block = static_cast<char*>(std::malloc(64 * 1024));
      std::memset(block, i, 64 * 1024);
      if (i == 0) {
        // Held while the heaps are counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        during = HeapCount();
      }
      std::free(block);
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(during, before) << "threads were given heaps of their own";
}

}  // namespace
}  // namespace folivant::platform
