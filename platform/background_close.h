#pragma once
// Closes the descriptors of documents on closing threads of the program's
// own. A close of a file on a share whose server went away can wait as
// long as a read does (the flush a close makes on an SMB or NFSv4 share,
// or on a FUSE file system): whoever lets go of a document's file must not
// wait for that, neither the interface thread nor a worker whose result is
// awaited. The descriptor goes from the caller at once; a closing thread
// makes the close itself, then or once the share answers.
//
// For files that are only read: a write's close may report the write's
// failure, which its writer must see.
//
// Nothing waits for the closing threads: the program's end does not, and a
// close still waiting when the process ends ends with it (the kernel closes
// what the process holds). Closes run side by side, a few threads at most:
// a close that waits holds its own thread, not the others'.
#include <cstdio>

#include "platform/unique_fd.h"

namespace folivant::platform {

// Closes `fd` on a closing thread; nothing for a negative one.
void CloseInBackground(int fd);
void CloseInBackground(UniqueFd fd);
// Closes `stream` (std::fclose) on a closing thread; nothing for null.
void CloseInBackground(std::FILE* stream);

// The one owner of a descriptor of a file only read, as UniqueFd, but
// closed on a closing thread when it goes.
class BackgroundClosedFd {
 public:
  explicit BackgroundClosedFd(UniqueFd fd) : fd_(fd.release()) {}
  ~BackgroundClosedFd() { CloseInBackground(fd_); }
  BackgroundClosedFd(const BackgroundClosedFd&) = delete;
  BackgroundClosedFd& operator=(const BackgroundClosedFd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// For tests: waits until every close handed over so far has been made;
// false when they have not within `timeout_ms`.
bool WaitForBackgroundCloses(int timeout_ms = 10000);

}  // namespace folivant::platform
