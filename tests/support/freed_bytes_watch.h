#pragma once
// Watches what the process frees for chosen bytes (a password, say), so that
// a test can tell a buffer freed with them still in it from one wiped first.
// Every free() of the test program passes here while a watch is on: the
// block is searched before the C library frees it. realloc() too frees
// through it while a watch is on: a block grown is always moved, the old
// one freed here, and one shrunk keeps its tail until it is freed. Only
// the test programs that build tests/support/freed_bytes_watch.cpp in get
// it; under the address sanitizer, which frees through its own allocator,
// there is no watch (Available() is false).
#include <initializer_list>
#include <string_view>

namespace folivant::testing {

class FreedBytesWatch {
 public:
  static bool Available();

  // Watches for each of `patterns` (at most four, each of 8 to 128 bytes)
  // until it goes. One watch at a time.
  FreedBytesWatch(std::initializer_list<std::string_view> patterns);
  ~FreedBytesWatch();
  FreedBytesWatch(const FreedBytesWatch&) = delete;
  FreedBytesWatch& operator=(const FreedBytesWatch&) = delete;

  // How many blocks freed so far held one of the patterns.
  int Found() const;
};

}  // namespace folivant::testing
