#pragma once
// An object on the interface thread (a window, an asker's receiver) that
// work on another thread posts calls to for as long as it lives. The post
// and the object's end are taken under one lock: the object cannot go
// between the check and the post (Cut waits for a post under way), and Qt
// drops a call posted to an object that goes before the call is delivered.
// So a worker that outlives its window, held by a mount that does not
// answer, posts into nothing and never into a destroyed object.
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace folivant::platform {

class LiveReceiver {
 public:
  explicit LiveReceiver(QObject* receiver) : receiver_(receiver) {}
  LiveReceiver(const LiveReceiver&) = delete;
  LiveReceiver& operator=(const LiveReceiver&) = delete;

  // Any thread: runs `call` on the receiver's thread once its event loop
  // gets to it; false (nothing runs) when the receiver went.
  bool Post(std::function<void()> call);
  // Receiver's thread, before it goes: nothing is posted from now on.
  void Cut();
  // Any thread: whether Cut was called.
  bool Gone() const;

  // For a wait that must run no other event: how many calls were posted
  // so far; waits until more than `seen` were, false when `deadline` came
  // first; runs the calls posted so far (receiver's thread).
  std::uint64_t Posts() const;
  bool WaitForPost(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const;
  void RunPosted();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable posted_;
  QObject* receiver_;
  std::uint64_t posts_ = 0;
};

}  // namespace folivant::platform
