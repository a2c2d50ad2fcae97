#pragma once
// When this process started, on the wall clock that stamps files.
//
// Files last written before then cannot be the work of this process: the
// clean-ups of what interrupted writes left behind (a kill, a crash) take
// only those, so that no write of this run is ever touched.
#include <ctime>

namespace folivant::platform {

// The CLOCK_REALTIME time taken once as the program was loaded, before
// main; the same value every call.
timespec ProcessStartTime();

}  // namespace folivant::platform
