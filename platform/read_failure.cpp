/*
 * Links the live watches of each thread into a stack through outer_, which a noted failure walks
 * from the innermost outwards.
 */
#include "platform/read_failure.h"

#include <cerrno>

namespace folivant::platform {
namespace {
thread_local ReadFailureWatch* innermost = nullptr;
}  // namespace

void NoteReadFailure(int error) {
  if (error == 0 || error == EINTR) return;
  for (ReadFailureWatch* watch = innermost; watch != nullptr; watch = watch->outer_) {
    if (watch->error_ == 0) watch->error_ = error;
  }
}

ReadFailureWatch::ReadFailureWatch() : outer_(innermost) { innermost = this; }

// Relies on watches ending in the reverse order of their making.
ReadFailureWatch::~ReadFailureWatch() { innermost = outer_; }

}  // namespace folivant::platform
