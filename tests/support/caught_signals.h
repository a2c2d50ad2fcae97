#pragma once
// Whether another process catches a signal, from the SigCgt mask of
// /proc/<pid>/status: tests that signal the real program wait until its
// handler is in place, or until a handled signal has given the signal its
// default action back.
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace folivant::testing {

inline bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    try {
      const std::uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1U;
    } catch (...) {
      return false;
    }
  }
  return false;
}

}  // namespace folivant::testing
