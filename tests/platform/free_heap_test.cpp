#include "platform/free_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

}  // namespace
}  // namespace folivant::platform
