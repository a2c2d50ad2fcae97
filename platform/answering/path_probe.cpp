#include "platform/answering/path_probe.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/answering/mount_queue.h"

namespace folivant::platform {

struct PathProbe::Shared {
  std::mutex mutex;
  QObject* receiver = nullptr;  // null once the probe is gone
  // The number of the question asked last (or dropped): written by the
  // receiver's thread alone, read by the mount queues too, to leave out a
  // question superseded while it waits.
  std::atomic<std::uint64_t> asked = 0;
  // The receiver's thread alone reads and writes this.
  bool waiting = false;
};

namespace {

// One Ask: its answers, gathered as the stats end.
struct Question {
  std::shared_ptr<PathProbe::Shared> asker;
  std::uint64_t number = 0;
  PathProbe::Answers answers;
  std::mutex mutex;
  std::vector<PathExamined> examined;
  std::size_t left = 0;
};

// The stats under way, by path, with the questions each answers.
struct InFlight {
  std::vector<std::pair<std::shared_ptr<Question>, std::size_t>> waiting;
};
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<InFlight>> in_flight;
};

// Never destroyed: a stat that hangs may end while the process ends.
Registry& Stats() {
  static auto* registry = new Registry;
  return *registry;
}

// Hands `run` to the receiver's thread, where it runs if the question is
// still the one awaited. Posting under the lock keeps the receiver alive
// meanwhile: the probe clears `receiver` under the same lock before it goes,
// and Qt drops the events posted to an object when it goes.
void Post(const std::shared_ptr<PathProbe::Shared>& shared, std::uint64_t number, std::function<void()> run) {
  const std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->receiver == nullptr) return;
  QMetaObject::invokeMethod(
      shared->receiver,
      [shared, number, run = std::move(run)] {
        {
          const std::lock_guard<std::mutex> still(shared->mutex);
          if (shared->receiver == nullptr) return;
        }
        if (!shared->waiting || shared->asked != number) return;
        shared->waiting = false;
        run();
      },
      Qt::QueuedConnection);
}

void Answered(const std::shared_ptr<Question>& question, std::size_t index, const PathExamined& examined) {
  {
    const std::lock_guard<std::mutex> lock(question->mutex);
    question->examined[index] = examined;
    if (--question->left > 0) return;
  }
  Post(question->asker, question->number, [question] { question->answers(question->examined); });
}

// The stat of `path` has ended: every question waiting for it hears it.
void Ended(const std::string& path, const PathExamined& examined) {
  std::shared_ptr<InFlight> ended;
  {
    Registry& registry = Stats();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.in_flight.find(path);
    if (found == registry.in_flight.end()) return;
    ended = std::move(found->second);
    registry.in_flight.erase(found);
  }
  for (const auto& [question, index] : ended->waiting) Answered(question, index, examined);
}

// Whether the asker `shared` still awaits the answer to its question
// `number`: it asked none since, and its probe is still there.
bool Awaits(PathProbe::Shared& shared, std::uint64_t number) {
  if (shared.asked.load() != number) return false;
  const std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.receiver != nullptr;
}

// The stat of `path`, still waiting for its turn, is put away when none of
// the questions it would answer is awaited any more: they were superseded
// or dropped, or their probes are gone. True when it was.
bool Unwanted(const std::string& path) {
  Registry& registry = Stats();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  const auto found = registry.in_flight.find(path);
  if (found == registry.in_flight.end()) return true;
  for (const auto& [question, index] : found->second->waiting) {
    if (Awaits(*question->asker, question->number)) return false;
  }
  registry.in_flight.erase(found);
  return true;
}

// Asks what `path` is for `question`, with a stat of its own unless one is
// under way or waits for its turn. The stat runs in its mount's turn
// (mount_queue.h): a mount that hangs holds a few threads however many
// paths on it are asked, and the stats after them wait for it without one.
void Examine(const std::string& path, const std::shared_ptr<Question>& question, std::size_t index) {
  {
    Registry& registry = Stats();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    auto& in_flight = registry.in_flight[path];
    if (in_flight) {
      in_flight->waiting.emplace_back(question, index);
      return;
    }
    in_flight = std::make_shared<InFlight>();
    in_flight->waiting.emplace_back(question, index);
  }
  MountQuestion stat;
  stat.run = [path] { Ended(path, ExaminePath(path)); };
  stat.abandoned = [path] { return Unwanted(path); };
  // No thread to ask on, or the mount does not answer: the path cannot be
  // examined now.
  stat.refused = [path](int error) { Ended(path, PathExamined{PathKind::kMissing, error}); };
  RunOnMount(path, std::move(stat));
}

}  // namespace

PathProbe::PathProbe(QObject* receiver) : shared_(std::make_shared<Shared>()) { shared_->receiver = receiver; }

PathProbe::~PathProbe() {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->receiver = nullptr;
}

void PathProbe::Ask(const std::vector<std::string>& paths, Answers answers) {
  auto question = std::make_shared<Question>();
  question->asker = shared_;
  question->number = ++shared_->asked;
  question->answers = std::move(answers);
  question->examined.resize(paths.size());
  question->left = paths.size();
  shared_->waiting = true;
  if (paths.empty()) {
    Post(shared_, question->number, [question] { question->answers({}); });
    return;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) Examine(paths[i], question, i);
}

void PathProbe::Ask(const std::string& path, Answer answer) {
  Ask(std::vector<std::string>{path},
      [answer = std::move(answer)](const std::vector<PathExamined>& examined) { answer(examined.front()); });
}

void PathProbe::Start(const std::string& path, std::function<std::function<void()>()> work) {
  const std::uint64_t number = ++shared_->asked;
  shared_->waiting = true;
  MountQuestion question;
  question.run = [shared = shared_, number, work = std::move(work)] { Post(shared, number, work()); };
  question.abandoned = [shared = shared_, number] { return !Awaits(*shared, number); };
  question.refused = [shared = shared_](int) { shared->waiting = false; };
  RunOnMount(path, std::move(question));
}

void PathProbe::Drop() {
  ++shared_->asked;
  shared_->waiting = false;
}

bool PathProbe::Waiting() const { return shared_->waiting; }

}  // namespace folivant::platform
