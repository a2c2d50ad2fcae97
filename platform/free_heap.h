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

// Has every thread allocate from the main thread's heap. Each thread given
// a heap of its own keeps the pages it freed mapped for itself alone; the
// page workers decode, copy and shrink pages side by side and, each with
// its own heap, hold ten megabytes and more of freed memory between them
// for nothing. The workers' allocations are few and large, so sharing one
// heap costs them no waiting to speak of. Call before the first thread
// starts: a thread keeps the heap it was given.
void ShareOneHeap();

}  // namespace folivant::platform
