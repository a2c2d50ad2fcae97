#include "platform/background_close.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace folivant::platform {
namespace {

// Closing threads at most: each close that waits holds one; past that, the
// closes handed over wait their turn.
constexpr int kMostClosers = 16;
// A closing thread with nothing to close ends after this long.
constexpr auto kIdleEnd = std::chrono::seconds(1);

struct Close {
  int fd = -1;
  std::FILE* stream = nullptr;
  std::uint64_t number = 0;  // in the order handed over

  void Make() const {
    // Never retried, whatever it gives: the descriptor is gone either way.
    if (stream != nullptr) {
      std::fclose(stream);
    } else {
      ::close(fd);
    }
  }
};

struct Closers {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Close> waiting;
  int threads = 0;
  int idle = 0;
  std::uint64_t handed = 0;
  // The numbers of the closes handed over and not made yet.
  std::set<std::uint64_t> unmade;

  void Made(const Close& close) {
    unmade.erase(close.number);
    changed.notify_all();
  }
};

// Never destroyed: closing threads may still run when the process ends.
Closers* the_closers = nullptr;

// A child made by fork has none of the closing threads, and may have been
// made while one held the lock: it starts afresh.
void FreshClosersInChild() {
  if (the_closers != nullptr) the_closers = new Closers;
}

Closers& TheClosers() {
  static const bool made = [] {
    the_closers = new Closers;
    ::pthread_atfork(nullptr, nullptr, FreshClosersInChild);
    return true;
  }();
  static_cast<void>(made);
  return *the_closers;
}

void RunCloser() {
  Closers& closers = TheClosers();
  std::unique_lock<std::mutex> lock(closers.mutex);
  for (;;) {
    ++closers.idle;
    const bool work = closers.changed.wait_for(lock, kIdleEnd, [&] { return !closers.waiting.empty(); });
    --closers.idle;
    if (!work) {
      --closers.threads;
      return;
    }
    const Close close = closers.waiting.front();
    closers.waiting.pop_front();
    lock.unlock();
    close.Make();
    lock.lock();
    closers.Made(close);
  }
}

void Hand(Close close) {
  Closers& closers = TheClosers();
  {
    const std::lock_guard<std::mutex> lock(closers.mutex);
    close.number = ++closers.handed;
    closers.unmade.insert(close.number);
    closers.waiting.push_back(close);
    // Every close waiting gets a thread of its own while there are few:
    // one that waits on its share then holds up none of the others.
    const bool enough = static_cast<int>(closers.waiting.size()) <= closers.idle;
    if (enough || closers.threads >= kMostClosers) {
      closers.changed.notify_all();
      return;
    }
    ++closers.threads;
  }
  try {
    std::thread(RunCloser).detach();
  } catch (const std::system_error&) {
    std::unique_lock<std::mutex> lock(closers.mutex);
    --closers.threads;
    // No thread could be had: a running one takes the close in its turn.
    if (closers.threads > 0) return;
    // With none at all, the closes waiting are made here rather than never.
    std::deque<Close> here;
    here.swap(closers.waiting);
    lock.unlock();
    for (const Close& one : here) one.Make();
    lock.lock();
    for (const Close& one : here) closers.Made(one);
  }
}

}  // namespace

void CloseInBackground(int fd) {
  if (fd >= 0) Hand(Close{fd, nullptr, 0});
}

void CloseInBackground(UniqueFd fd) { CloseInBackground(fd.release()); }

void CloseInBackground(std::FILE* stream) {
  if (stream != nullptr) Hand(Close{-1, stream, 0});
}

bool WaitForBackgroundCloses(int timeout_ms) {
  Closers& closers = TheClosers();
  std::unique_lock<std::mutex> lock(closers.mutex);
  const std::uint64_t handed = closers.handed;
  return closers.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return closers.unmade.empty() || *closers.unmade.begin() > handed;
  });
}

}  // namespace folivant::platform
