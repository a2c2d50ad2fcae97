#include "platform/answering/asker.h"

#include <QObject>
#include <map>
#include <mutex>
#include <set>

#include "platform/answering/live_receiver.h"
#include "platform/answering/mount_queue.h"

namespace folivant::platform {

struct Asker::State {
  explicit State(QObject* to) : receiver(to) {}

  // Cut once the asker is gone.
  LiveReceiver receiver;
  std::mutex mutex;
  // Under `mutex`: the mount queues read them too, to leave out a question
  // no asker awaits any more.
  std::uint64_t last = 0;       // the last number handed out
  // The number each purpose awaits; a give-up hands out a number no
  // question has.
  std::map<Purpose, std::uint64_t> awaited;

  // The receiver's thread alone reads and writes these.
  std::set<Purpose> waiting;
};

namespace {

using asking_detail::Value;

// Whether `state`'s asker still awaits its question `number` for `purpose`.
bool Awaits(Asker::State& state, Asker::Purpose purpose, std::uint64_t number) {
  if (state.receiver.Gone()) return false;
  const std::lock_guard<std::mutex> lock(state.mutex);
  const auto found = state.awaited.find(purpose);
  return found != state.awaited.end() && found->second == number;
}

// Hands `run` to the receiver's thread, where it runs if the question is
// still the one awaited; nothing once the asker went.
void Post(const std::shared_ptr<Asker::State>& state, Asker::Purpose purpose, std::uint64_t number,
          std::function<void()> run) {
  state->receiver.Post([state, purpose, number, run = std::move(run)] {
    if (!Awaits(*state, purpose, number) || state->waiting.erase(purpose) == 0) return;
    run();
  });
}

// One asker of a question run once for all: what it hears, and whether it
// still wants it.
struct Waiter {
  std::function<void(const Value& value, int error)> heard;
  std::function<bool()> wanted;
};

// The questions under way (running, or waiting for their turn) that are
// shared, by path and key, with their askers in the order they asked.
struct Flight {
  std::vector<Waiter> waiters;
};
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Flight>> flights;
};

// Never destroyed: a question that hangs may end while the process ends.
Registry& Flights() {
  static auto* registry = new Registry;
  return *registry;
}

// The question `id` has ended (or was refused): every asker of it hears.
void Ended(const std::string& id, const Value& value, int error) {
  std::shared_ptr<Flight> ended;
  {
    Registry& registry = Flights();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.flights.find(id);
    if (found == registry.flights.end()) return;
    ended = std::move(found->second);
    registry.flights.erase(found);
  }
  for (const Waiter& waiter : ended->waiters) waiter.heard(value, error);
}

// The question `id`, still waiting for its turn, is put away when none of
// its askers wants it any more. True when it was.
bool Unwanted(const std::string& id) {
  Registry& registry = Flights();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  const auto found = registry.flights.find(id);
  if (found == registry.flights.end()) return true;
  for (const Waiter& waiter : found->second->waiters) {
    if (waiter.wanted()) return false;
  }
  registry.flights.erase(found);
  return true;
}

// Runs `part` in its mount's turn for `waiter`, or joins the same question
// under way.
void Share(const asking_detail::Part& part, Waiter waiter) {
  MountQuestion question;
  if (part.key.empty()) {
    question.run = [run = part.run, heard = waiter.heard] { heard(run(), 0); };
    question.abandoned = [wanted = waiter.wanted] { return !wanted(); };
    question.refused = [heard = waiter.heard](int error) { heard(nullptr, error); };
    RunOnMount(part.path, std::move(question));
    return;
  }
  std::string id = part.path;
  id += '\0';
  id += part.key;
  {
    Registry& registry = Flights();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    std::shared_ptr<Flight>& flight = registry.flights[id];
    const bool under_way = flight != nullptr;
    if (!under_way) flight = std::make_shared<Flight>();
    flight->waiters.push_back(std::move(waiter));
    if (under_way) return;
  }
  question.run = [id, run = part.run] { Ended(id, run(), 0); };
  question.abandoned = [id] { return Unwanted(id); };
  question.refused = [id](int error) { Ended(id, nullptr, error); };
  RunOnMount(part.path, std::move(question));
}

// The answers of one Start, gathered as its questions end.
struct Gather {
  std::mutex mutex;
  asking_detail::Heard heard;
  std::size_t left = 0;
  std::function<void(const asking_detail::Heard&)> done;
};

}  // namespace

Asker::Asker(QObject* receiver) : state_(std::make_shared<State>(receiver)) {}

Asker::~Asker() {
  state_->receiver.Cut();
  state_->waiting.clear();
}

void Asker::Start(Purpose purpose, std::vector<asking_detail::Part> parts,
                  std::function<void(const asking_detail::Heard&)> done) {
  std::uint64_t number = 0;
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    number = ++state_->last;
    state_->awaited[purpose] = number;
  }
  state_->waiting.insert(purpose);
  auto gather = std::make_shared<Gather>();
  gather->heard.resize(parts.size());
  gather->left = parts.size();
  gather->done = std::move(done);
  if (parts.empty()) {
    Post(state_, purpose, number, [gather] { gather->done(gather->heard); });
    return;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Waiter waiter;
    waiter.heard = [state = state_, purpose, number, gather, i](const Value& value, int error) {
      {
        const std::lock_guard<std::mutex> lock(gather->mutex);
        gather->heard[i] = {value, error};
        if (--gather->left > 0) return;
      }
      Post(state, purpose, number, [gather] { gather->done(gather->heard); });
    };
    waiter.wanted = [state = state_, purpose, number] { return Awaits(*state, purpose, number); };
    Share(parts[i], std::move(waiter));
  }
}

void Asker::GiveUp(Purpose purpose) {
  asking_detail::GiveUp(*state_, purpose, asking_detail::Awaited(*state_, purpose));
}

void Asker::GiveUpAll() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& [purpose, number] : state_->awaited) number = ++state_->last;
  }
  state_->waiting.clear();
}

bool Asker::Waiting(Purpose purpose) const { return state_->waiting.contains(purpose); }

namespace asking_detail {

std::uint64_t Awaited(Asker::State& state, Asker::Purpose purpose) {
  const std::lock_guard<std::mutex> lock(state.mutex);
  const auto found = state.awaited.find(purpose);
  return found == state.awaited.end() ? 0 : found->second;
}

bool Gone(Asker::State& state) { return state.receiver.Gone(); }

bool HeardWithNothingElseRun(Asker::State& state, const std::function<bool()>& heard,
                             std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const std::uint64_t seen = state.receiver.Posts();
    state.receiver.RunPosted();
    if (heard()) return true;
    if (!state.receiver.WaitForPost(seen, deadline)) return heard();
  }
}

void GiveUp(Asker::State& state, Asker::Purpose purpose, std::uint64_t number) {
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::uint64_t& awaited = state.awaited[purpose];
    if (awaited != number) return;
    awaited = ++state.last;
  }
  state.waiting.erase(purpose);
}

}  // namespace asking_detail
}  // namespace folivant::platform
