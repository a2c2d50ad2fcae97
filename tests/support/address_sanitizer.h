#pragma once
// FOLIVANT_SANITIZED is defined where the address sanitizer is built in:
// GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature. Tests
// of heap figures or of failed allocations skip there, since the
// sanitizer's allocator pads, quarantines and aborts where the system's
// would not.
#if defined(__SANITIZE_ADDRESS__)
#define FOLIVANT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLIVANT_SANITIZED 1
#endif
#endif
