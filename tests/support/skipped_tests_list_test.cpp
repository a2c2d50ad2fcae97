// The list of skipped tests that ends a run of scripts/test, made from the
// XML reports of this program's own disabled tests, run in a child as a
// CTest shard runs them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/child_test.h"
#include "tests/support/program_output.h"
#include "tests/support/test_support.h"

namespace folivant::testing {
namespace {

TEST(SkippedTestsListChild, DISABLED_Skips) { GTEST_SKIP() << "no device here:\nthe second line"; }
TEST(SkippedTestsListChild, DISABLED_Passes) { EXPECT_EQ(std::string("a") + "b", "ab"); }
// Failed first: a failure, never listed as a skip.
TEST(SkippedTestsListChild, DISABLED_FailsThenSkips) {
  ADD_FAILURE() << "failed on purpose";
  GTEST_SKIP() << "not a skip";
}

class SkippedTestsListFixtureChild : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_SKIP() << "skipped by its fixture"; }
};

TEST_F(SkippedTestsListFixtureChild, DISABLED_NeverRuns) { ADD_FAILURE() << "ran past its skip"; }

struct ListCase {
  const char* what;
  std::string filter;
  std::string listed;  // the lister's whole output, but for the places of the skips
};

// The lister's output with the place of each skip, " (file:line)" at the
// end of its line, cut out.
std::string WithoutPlaces(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t place = line.rfind(" (");
    if (!line.empty() && line.back() == ')' && place != std::string::npos) line.erase(place);
    out += line + "\n";
  }
  return out;
}

TEST(SkippedTestsList, NamesEachSkippedTestWithItsReasonAndNothingElse) {
  const ListCase cases[] = {
      {"skips among a pass and a failure",
       "SkippedTestsList*Child.DISABLED_*",
       "run: 2 skipped tests:\n"
       "  support_tests SkippedTestsListChild.DISABLED_Skips: no device here: the second line\n"
       "  support_tests SkippedTestsListFixtureChild.DISABLED_NeverRuns: skipped by its fixture\n"},
      {"no skip", "SkippedTestsListChild.DISABLED_Passes", ""},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir results;
    const ChildTestRun run = RunTestInChild(
        c.filter, {{"GTEST_OUTPUT", "xml:" + results.path() + "/support_tests/shard-1-of-1.xml"}}, 60000);
    ASSERT_TRUE(run.finished) << run.output;
    const ProgramOutput listed = CaptureProgram(
        "python3", {QString::fromStdString(SourceDir() + "/scripts/skipped_tests.py"), "run",
                    QString::fromStdString(results.path())});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(WithoutPlaces(listed.text), c.listed) << listed.text;
    // Each skip names the place of its GTEST_SKIP.
    if (!c.listed.empty()) {
      const std::size_t at = listed.text.find("the second line (");
      ASSERT_NE(at, std::string::npos) << listed.text;
      const std::string place = listed.text.substr(at, listed.text.find('\n', at) - at);
      EXPECT_NE(place.find("tests/support/skipped_tests_list_test.cpp:"), std::string::npos) << place;
    }
  }
}

}  // namespace
}  // namespace folivant::testing
