#pragma once

namespace folivant::platform {

// Gives the C library's free heap pages back to the system. The start-up
// builds much that it drops again (the settings read, the container's
// directory listed twice, the menus' texts); the allocator keeps the pages
// of such blocks mapped when they lie below blocks still in use, so about
// a megabyte stays resident for nothing. Takes a few milliseconds and locks
// each heap in turn: run it off the interface thread, once the start is
// over.
void ReturnFreeHeapPages();

}  // namespace folivant::platform
