#pragma once
// The start-up measurement hook: with FOLIVANT_REPORT_FIRST_PAGE set in the
// environment, the page view writes one line to stderr once it has painted
// its first page:
//
//   FOLIVANT_FIRST_PAGE monotonic=<seconds> rss_kib=<KiB> page=<width>x<height>
//
// `monotonic` is CLOCK_MONOTONIC, so a script that reads the same clock just
// before it starts the program gets the time from launch to the first page;
// `rss_kib` is the process's resident memory (VmRSS) at that moment; `page`
// the size of the first page painted (of the left one of a pair), which
// tells a script which page the program opened at.
// bench/open_to_first_page reads it. Without the variable nothing is read
// or written.
#include <optional>
#include <string>
#include <string_view>

namespace folivant {

// The environment variable that asks for the line.
inline constexpr const char* kReportFirstPageVariable = "FOLIVANT_REPORT_FIRST_PAGE";

// The VmRSS figure of a /proc/<pid>/status text, in KiB.
std::optional<long> ResidentKibFromStatus(std::string_view status);

// The report line (with its newline) for a time, a resident size and the
// size of the page painted.
std::string FirstPageReportLine(double monotonic_seconds, long resident_kib, int page_width, int page_height);

// Once per owner: writes the line to stderr at the first call after a page
// was painted, when the variable was set at construction.
class FirstPageReport {
 public:
  FirstPageReport();
  void PagePainted(int page_width, int page_height);
  bool Pending() const { return pending_; }

 private:
  bool pending_;
};

}  // namespace folivant
