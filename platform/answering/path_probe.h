#pragma once
// What a path is (missing, a folder, something else), asked off the
// interface thread, for every window that asks the file system. A path on
// a mount that does not answer makes a stat wait as long as a folder read:
// asked here, it waits on a worker thread while the window goes on.
//
// The stats run in their mount's turn (mount_queue.h): a mount runs a few
// at once, and a stat asked while they hang waits behind them without a
// thread of its own, so a mount that hangs holds a few threads however many
// paths on it are asked (a path typed deeper a keystroke at a time). A stat
// still waiting for its turn is left out once none of the questions it
// would answer is awaited any more (each asker awaits its last question
// only).
//
// A path whose question is still on its way, for any asker, is not asked
// again: the one stat under way (or waiting for its turn) answers every
// asker of it.
//
// Each PathProbe is one asker. Its answers come on its receiver's thread,
// never once the receiver or the probe is gone, and only for the question
// it asked last: a newer question supersedes the one awaited. When no
// thread can be made for a stat and none of its mount runs to take it, the
// path is answered as missing with EAGAIN; when the mount queue refuses it
// as not answering (too many questions of the program hang), as missing
// with ETIMEDOUT.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_kind.h"

class QObject;

namespace folivant::platform {

class PathProbe {
 public:
  using Answers = std::function<void(const std::vector<PathExamined>&)>;
  using Answer = std::function<void(const PathExamined&)>;

  explicit PathProbe(QObject* receiver);
  ~PathProbe();
  PathProbe(const PathProbe&) = delete;
  PathProbe& operator=(const PathProbe&) = delete;

  // What each of `paths` is (after symbolic links): `answers` hears them
  // all at once, in the order asked.
  void Ask(const std::vector<std::string>& paths, Answers answers);
  void Ask(const std::string& path, Answer answer);

  // Runs `work`, which asks the file system about `path`, on a worker and
  // hands what it gives to `done`, as an answer: a newer question
  // supersedes it. It runs in the turn of the mount of `path`, as the stats
  // do, and is left out unrun when superseded while it waits for its turn.
  // Without a thread to run on (or refused as not answering), no answer
  // comes.
  template <typename Result>
  void Run(const std::string& path, std::function<Result()> work, std::function<void(const Result&)> done) {
    Start(path, Deliver<Result>(std::move(work), std::move(done)));
  }

  // The question awaited is dropped: its answer never comes.
  void Drop();
  // Whether an answer is awaited.
  bool Waiting() const;

  struct Shared;

 private:
  template <typename Result>
  static std::function<std::function<void()>()> Deliver(std::function<Result()> work,
                                                        std::function<void(const Result&)> done) {
    return [work = std::move(work), done = std::move(done)]() -> std::function<void()> {
      auto result = std::make_shared<Result>(work());
      return [done, result] { done(*result); };
    };
  }
  // `work` runs on a thread and gives what the receiver's thread then runs.
  void Start(const std::string& path, std::function<std::function<void()>()> work);

  std::shared_ptr<Shared> shared_;
};

}  // namespace folivant::platform
