#pragma once
// A named pipe and a socket file for the tests of code that must never wait
// on or replace one, and a bounded way to run that code: a reader stuck in
// open() on the pipe is freed by a writer opening and closing it, so a test
// that finds the call blocked fails instead of hanging.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <utility>

namespace folivant::testing {

// Makes a named pipe at `path`; false when it could not be made.
inline bool MakeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Makes a Unix socket file at `path` (bound, then closed: the node stays
// until it is removed); false when it could not be made.
inline bool MakeSocketFile(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// Runs `call` on a thread of its own and gives its result; `returned` tells
// whether it came back within `limit` by itself. A call still blocked at the
// limit is released by opening the pipe for reading and for writing, so the
// thread always ends before this returns.
template <typename Call>
auto CallWithPipeDeadline(const std::string& pipe, Call&& call, bool& returned,
                          std::chrono::milliseconds limit = std::chrono::seconds(3)) {
  auto result = std::async(std::launch::async, std::forward<Call>(call));
  returned = result.wait_for(limit) == std::future_status::ready;
  // A call stuck opening the pipe for writing is freed by a reader, held
  // open until the call is done, so its writes neither wait nor break.
  struct HeldReader {
    int fd = -1;
    ~HeldReader() {
      if (fd >= 0) ::close(fd);
    }
  } reader;
  while (!returned && result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    if (reader.fd < 0) reader.fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A writer's open succeeds only once a reader waits; the reader then
    // reads end of file at the writer's close.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return result.get();
}

}  // namespace folivant::testing
