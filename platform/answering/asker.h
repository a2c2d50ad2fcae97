#pragma once
// A window's one asker of the file system. A question (a function that
// asks about a path and gives a result) runs on a worker in the turn of
// the path's mount (mount_queue.h), and its answer comes back on the
// receiver's thread, so that a mount that does not answer holds a worker
// and never the window.
//
// A window asks for several purposes at once (the folder a search starts
// in, a bookmark picked, a favourite set): each purpose awaits its last
// question only. A newer question of a purpose supersedes the one awaited,
// whose answer is then dropped; the questions of other purposes go on.
//
// Every question asked ends in exactly one of these ways:
// - its answer comes (Answer::value);
// - it comes as "does not answer" (Answer::error): the mount queue refused
//   it, ETIMEDOUT when too many questions of the program hang, EAGAIN when
//   no thread could be made to ask it. It is never asked on the receiver's
//   thread instead;
// - nothing comes: a newer question of its purpose superseded it, it was
//   given up (GiveUp, GiveUpAll), or the receiver or the asker went.
//
// Questions are shared by what they ask: one asked with a key while the
// same question (the same path, key and result type) is still on its way,
// for any asker, is not asked again; the one under way answers each asker
// of it, in the order they asked. A window that gives up and asks again
// while the mount hangs so adds no question that hangs. An empty key asks
// a question of its own each time (one whose work belongs to its asker
// alone, as a read that reports its progress to one window). The keys are
// named in question_keys.h.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

class QObject;

namespace folivant::platform {

// What a question gave; without a value, why none came: the error of a
// question that does not answer, 0 for a wait that ended without it
// (answer_wait.h).
template <typename Result>
struct Answer {
  std::optional<Result> value;
  int error = 0;

  bool DoesNotAnswer() const { return !value && error != 0; }
};

namespace asking_detail {
using Value = std::shared_ptr<const void>;
// One question of an asker: its path, what it shares a run by ("" for
// none), and its work.
struct Part {
  std::string path;
  std::string key;
  std::function<Value()> run;
};
// What each part gave, in order: a value, or none and the error that
// refused it.
using Heard = std::vector<std::pair<Value, int>>;
}  // namespace asking_detail

class Asker {
 public:
  using Purpose = int;

  // Answers come on `receiver`'s thread, never once it is gone.
  explicit Asker(QObject* receiver);
  // Whatever is awaited is dropped; waits on it end.
  ~Asker();
  Asker(const Asker&) = delete;
  Asker& operator=(const Asker&) = delete;

  // Asks `question` about `path` for `purpose`, shared by `key` (see
  // above); `done` hears the answer or "does not answer", on the
  // receiver's thread, unless it is superseded or given up first.
  template <typename Result>
  void Ask(Purpose purpose, const std::string& path, const std::string& key, std::function<Result()> question,
           std::function<void(const Answer<Result>&)> done) {
    std::vector<asking_detail::Part> parts;
    parts.push_back({path, Shared(key, typeid(Result)), Erase<Result>(std::move(question))});
    Start(purpose, std::move(parts),
          [done = std::move(done)](const asking_detail::Heard& heard) { done(Unerase<Result>(heard.front())); });
  }

  // The same for several paths at once, question(path) for each: `done`
  // hears every answer together, in the order of `paths`.
  template <typename Result>
  void AskEach(Purpose purpose, const std::vector<std::string>& paths, const std::string& key,
               const std::function<Result(const std::string&)>& question,
               std::function<void(const std::vector<Answer<Result>>&)> done) {
    std::vector<asking_detail::Part> parts;
    for (const std::string& path : paths) {
      parts.push_back({path, Shared(key, typeid(Result)), Erase<Result>([question, path] { return question(path); })});
    }
    Start(purpose, std::move(parts), [done = std::move(done)](const asking_detail::Heard& heard) {
      std::vector<Answer<Result>> answers;
      answers.reserve(heard.size());
      for (const auto& one : heard) answers.push_back(Unerase<Result>(one));
      done(answers);
    });
  }

  // The question awaited for `purpose` (or for every purpose) is dropped:
  // its answer never comes, and a wait on it ends.
  void GiveUp(Purpose purpose);
  void GiveUpAll();
  // Whether an answer (or "does not answer") is still to come for
  // `purpose`.
  bool Waiting(Purpose purpose) const;

  struct State;
  // For the waits of answer_wait.h: the asker's state outlives the asker.
  const std::shared_ptr<State>& StateOf() const { return state_; }

 private:
  template <typename Result>
  static std::function<asking_detail::Value()> Erase(std::function<Result()> question) {
    return [question = std::move(question)]() -> asking_detail::Value {
      return std::make_shared<const Result>(question());
    };
  }
  template <typename Result>
  static Answer<Result> Unerase(const std::pair<asking_detail::Value, int>& heard) {
    Answer<Result> answer;
    if (heard.first) {
      answer.value = *std::static_pointer_cast<const Result>(heard.first);
    } else {
      answer.error = heard.second;
    }
    return answer;
  }
  // What a question is shared by: its key and the type it gives, so that
  // two questions of one key never mix their results. Empty: not shared.
  static std::string Shared(const std::string& key, const std::type_info& type) {
    return key.empty() ? std::string() : key + '\n' + type.name();
  }
  void Start(Purpose purpose, std::vector<asking_detail::Part> parts,
             std::function<void(const asking_detail::Heard&)> done);

  std::shared_ptr<State> state_;
};

// For the waits of answer_wait.h, on the receiver's thread.
namespace asking_detail {
// The number of the question `purpose` awaits: it changes with each
// question asked for it and with each give-up.
std::uint64_t Awaited(Asker::State& state, Asker::Purpose purpose);
// Whether the asker is gone.
bool Gone(Asker::State& state);
// Gives up the question `number` of `purpose` when it is still the one
// awaited.
void GiveUp(Asker::State& state, Asker::Purpose purpose, std::uint64_t number);
// Waits until `heard` (or until `deadline`) running no event of the
// program but the asker's own answers; true when heard.
bool HeardWithNothingElseRun(Asker::State& state, const std::function<bool()>& heard,
                             std::chrono::steady_clock::time_point deadline);
}  // namespace asking_detail

}  // namespace folivant::platform
