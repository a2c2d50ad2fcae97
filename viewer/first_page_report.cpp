#include "viewer/first_page_report.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace folivant {

std::optional<long> ResidentKibFromStatus(std::string_view status) {
  constexpr std::string_view kKey = "\nVmRSS:";
  const std::string text = "\n" + std::string(status);
  const std::size_t at = text.find(kKey);
  if (at == std::string::npos) return std::nullopt;
  std::size_t pos = at + kKey.size();
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  long kib = 0;
  const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), kib);
  if (error != std::errc() || end == text.data() + pos) return std::nullopt;
  return kib;
}

std::string FirstPageReportLine(double monotonic_seconds, long resident_kib, int page_width, int page_height) {
  char line[128];
  std::snprintf(line, sizeof line, "FOLIVANT_FIRST_PAGE monotonic=%.6f rss_kib=%ld page=%dx%d\n",
                monotonic_seconds, resident_kib, page_width, page_height);
  return line;
}

FirstPageReport::FirstPageReport() : pending_(std::getenv(kReportFirstPageVariable) != nullptr) {}

void FirstPageReport::PagePainted(int page_width, int page_height) {
  if (!pending_) return;
  pending_ = false;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  std::ifstream file("/proc/self/status");
  const std::string status{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::string line =
      FirstPageReportLine(seconds, ResidentKibFromStatus(status).value_or(-1), page_width, page_height);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace folivant
