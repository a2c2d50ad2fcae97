#include "platform/process_start_time.h"

namespace folivant::platform {
namespace {

timespec Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// Taken while the program is loaded: anything this process writes comes
// later.
const timespec kStarted = Now();

}  // namespace

timespec ProcessStartTime() { return kStarted; }

}  // namespace folivant::platform
