#include "app/run_minutes.h"

namespace folivant {
namespace {

long long MinuteIndex(std::chrono::system_clock::time_point t) {
  return std::chrono::floor<std::chrono::minutes>(t.time_since_epoch()).count();
}

}  // namespace

long long MinutesBetween(std::chrono::system_clock::time_point start,
                         std::chrono::system_clock::time_point end) {
  return MinuteIndex(end) - MinuteIndex(start);
}

}  // namespace folivant
