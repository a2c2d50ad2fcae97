#include "platform/child_descriptors.h"

#include <gtest/gtest.h>

namespace folivant::platform {
namespace {

// Where no listing of open descriptors can be had, they are tried up to the
// soft limit, which may be huge or unlimited: the numbers tried stay few,
// and a small limit is taken as it is.
TEST(ChildDescriptors, DescriptorsAreTriedUpToASmallBound) {
  struct Case {
    rlim_t limit;
    int end;
  };
  for (const Case& c : {Case{0, 3}, Case{3, 3}, Case{1024, 1024}, Case{65536, 65536}, Case{524288, 65536},
                        Case{1073741816, 65536}, Case{rlim_t{1} << 40, 65536}, Case{RLIM_INFINITY, 65536}}) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(DescriptorScanEnd(c.limit), c.end);
  }
}

}  // namespace
}  // namespace folivant::platform
