#pragma once
// A named pipe for the tests of code that must never wait on one, and a
// bounded way to run that code: a reader stuck in open() on the pipe is
// freed by a writer opening and closing it, so a test that finds the call
// blocked fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace folivant::testing {

// Makes a named pipe at `path`; false when it could not be made.
inline bool MakeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `call` on a thread of its own and gives its result; `returned` tells
// whether it came back within `limit` by itself. A call still blocked at the
// limit is released by opening the pipe for writing and closing it again, so
// the thread always ends before this returns.
template <typename Call>
auto CallWithPipeDeadline(const std::string& pipe, Call&& call, bool& returned,
                          std::chrono::milliseconds limit = std::chrono::seconds(3)) {
  auto result = std::async(std::launch::async, std::forward<Call>(call));
  returned = result.wait_for(limit) == std::future_status::ready;
  while (!returned && result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    // A writer's open succeeds only once a reader waits; the reader then
    // reads end of file at the writer's close.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return result.get();
}

}  // namespace folivant::testing
