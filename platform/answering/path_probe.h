#pragma once
// What a path is (missing, a folder, something else), asked off the
// interface thread, for every window that asks the file system. A path on
// a mount that does not answer makes a stat wait as long as a folder read:
// asked here, it waits on a worker thread while the window goes on.
//
// A PathProbe is an asker (asker.h) with one purpose: its answers come on
// its receiver's thread, never once the receiver or the probe is gone, and
// only for the question it asked last. The stats run in their mount's turn
// (mount_queue.h), and one still on its way for a path, for any asker, is
// not asked again: the one stat under way (or waiting for its turn)
// answers every asker of it. A stat still waiting for its turn is left out
// once none of the questions it would answer is awaited any more.
//
// A path that does not answer (the mount queue refused its stat) is
// answered as missing with the error: ETIMEDOUT when too many questions of
// the program hang, EAGAIN when no thread could be made.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/answering/asker.h"
#include "platform/answering/question_keys.h"
#include "platform/file_kind.h"

class QObject;

namespace folivant::platform {

class PathProbe {
 public:
  using Answers = std::function<void(const std::vector<PathExamined>&)>;
  using Answer = std::function<void(const PathExamined&)>;

  explicit PathProbe(QObject* receiver) : asker_(receiver) {}

  // What each of `paths` is (after symbolic links): `answers` hears them
  // all at once, in the order asked.
  void Ask(const std::vector<std::string>& paths, Answers answers);
  void Ask(const std::string& path, Answer answer);
  // The same, with a path that does not answer handed to `refused` (why:
  // ETIMEDOUT, EAGAIN) instead of answered as missing.
  void Ask(const std::string& path, Answer answer, std::function<void(int error)> refused);

  // Runs `work`, which asks the file system about `path`, on a worker and
  // hands what it gives to `done`, as an answer: a newer question
  // supersedes it. It runs in the turn of the mount of `path`, as the stats
  // do, and is left out unrun when superseded while it waits for its turn.
  // Refused as not answering (mount_queue.h), `refused` hears why instead
  // (ETIMEDOUT, EAGAIN): it is never run on the receiver's thread.
  template <typename Result>
  void Run(const std::string& path, std::function<Result()> work, std::function<void(const Result&)> done,
           std::function<void(int error)> refused) {
    asker_.Ask<Result>(kPurpose, path, std::string(), std::move(work),
                       [done = std::move(done), refused = std::move(refused)](const platform::Answer<Result>& answer) {
                         if (answer.value) {
                           done(*answer.value);
                         } else if (answer.error != 0) {
                           refused(answer.error);
                         }
                       });
  }

  // The question awaited is dropped: its answer never comes.
  void Drop() { asker_.GiveUp(kPurpose); }
  // Whether an answer is awaited.
  bool Waiting() const { return asker_.Waiting(kPurpose); }

 private:
  static constexpr Asker::Purpose kPurpose = 0;
  Asker asker_;
};

}  // namespace folivant::platform
