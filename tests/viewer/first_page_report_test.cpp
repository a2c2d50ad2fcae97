// Reading the resident size out of a /proc status text, and the line the
// start-up benchmark parses.
#include "viewer/first_page_report.h"

#include <gtest/gtest.h>

namespace folivant {
namespace {

TEST(FirstPageReport, ResidentSizeFromStatusText) {
  struct Case {
    const char* status;
    std::optional<long> kib;
  };
  const Case cases[] = {
      {"Name:\tfolivant\nVmHWM:\t  90000 kB\nVmRSS:\t   81234 kB\nRssAnon:\t 5 kB\n", 81234},
      {"VmRSS:\t7 kB\n", 7},                            // first line
      {"Name:\tx\nVmHWM:\t  90000 kB\n", std::nullopt},  // no VmRSS
      {"Name:\tx\nXVmRSS:\t5 kB\n", std::nullopt},       // only at a line start
      {"VmRSS:\t kB\n", std::nullopt},                   // no figure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(ResidentKibFromStatus(c.status), c.kib);
  }
}

TEST(FirstPageReport, LineCarriesMicrosecondsKibAndThePageSize) {
  EXPECT_EQ(FirstPageReportLine(12345.6789012, 81234, 1600, 2400),
            "FOLIVANT_FIRST_PAGE monotonic=12345.678901 rss_kib=81234 page=1600x2400\n");
}

}  // namespace
}  // namespace folivant
