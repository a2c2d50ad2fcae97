/*
 * Checks that OwnExecutablePath gives the running test program's own path, and that this process
 * may execute the file there.
 */
#include "app/new_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace folivant {
namespace {

TEST(NewInstanceTest, OwnExecutableIsThisTestProgram) {
  const std::string own = OwnExecutablePath();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.substr(own.rfind('/') + 1), "app_tests");
  EXPECT_EQ(::access(own.c_str(), X_OK), 0);
}

}  // namespace
}  // namespace folivant
