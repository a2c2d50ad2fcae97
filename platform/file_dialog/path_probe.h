#pragma once
// What a path is (missing, a folder, something else), asked off the
// interface thread for the file dialogs. A path on a mount that does not
// answer makes a stat wait as long as a folder read: asked here, it holds a
// thread of its own while the dialog goes on.
//
// A path whose question is still on its way, for any asker, is not asked
// again: the one stat under way answers every asker of it, so a path that
// hangs holds one thread however often it is asked.
//
// Each PathProbe is one asker. Its answers come on its receiver's thread,
// never once the receiver or the probe is gone, and only for the question
// it asked last: a newer question supersedes the one awaited.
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

  // Runs `work` on a thread of its own and hands what it gives to `done`,
  // as an answer: a newer question supersedes it. Without a thread to run
  // on, no answer comes.
  template <typename Result>
  void Run(std::function<Result()> work, std::function<void(const Result&)> done) {
    Start([work = std::move(work), done = std::move(done)]() -> std::function<void()> {
      auto result = std::make_shared<Result>(work());
      return [done, result] { done(*result); };
    });
  }

  // The question awaited is dropped: its answer never comes.
  void Drop();
  // Whether an answer is awaited.
  bool Waiting() const;

  struct Shared;

 private:
  // `work` runs on a thread and gives what the receiver's thread then runs.
  void Start(std::function<std::function<void()>()> work);

  std::shared_ptr<Shared> shared_;
};

}  // namespace folivant::platform
