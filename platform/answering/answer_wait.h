#pragma once
// The interface thread's one nested wait (WaitOnInterface): a step written
// as one synchronous procedure that cannot go on before something another
// thread does (a question to the file system, a page being prepared, a
// program looked for on PATH) runs the event loop until it is done, so the
// window keeps painting and answering meanwhile. Every such wait of the
// program goes through it.
//
// A step that waits for the file system asks through the window's asker
// (asker.h) and waits here (AwaitAnswer): a mount that does not answer
// holds the worker alone. A window that need not stop its procedure asks
// with Asker::Ask and goes on.
//
// AwaitAnswer's wait ends with the answer or "does not answer", or without
// either when, first, a newer question of the same purpose supersedes it,
// the purpose is given up (Escape, Stop, a time out: Asker::GiveUp), the
// asker goes, or `window` goes (deleted, or a dialog that finishes). An
// answer that comes in the same turn as one of those counts no more; a
// later one is dropped.
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/answering/asker.h"
#include "platform/file_kind.h"

class QWidget;

namespace folivant::platform {

// How a wait runs the event loop, and what else ends it.
struct WaitWay {
  // Ends the wait when it is deleted, or, a dialog, when it finishes.
  QWidget* window = nullptr;
  // Whether the reader's input (keys, clicks, the wheel) runs meanwhile.
  // Without it the window still paints, resizes and runs its timers and
  // posted calls; the input waits for the wait's end.
  bool input = true;
  // Ends the wait once it has lasted this long.
  std::optional<std::chrono::milliseconds> within;
  // How often `done` is looked at when no event comes, for a state another
  // thread sets without posting (a page job's flag). Without it `done` is
  // looked at after each batch of events.
  std::optional<std::chrono::milliseconds> poll;
  // Whether the program's quit (which ends every event loop) ends the wait
  // too; otherwise the wait runs on until it is done.
  bool quit_ends = true;
};

// The window paints and runs its timers while a page the reader asked for
// is prepared; `done` is looked at every 2 ms.
inline constexpr WaitWay kWindowPaintingOnly{.window = nullptr,
                                             .input = false,
                                             .within = std::nullopt,
                                             .poll = std::chrono::milliseconds(2),
                                             .quit_ends = false};

// Why a wait ended, first of these that holds: the window went or
// finished, `done`, the time was up, the program quits.
enum class WaitEnd { kWindowGone, kDone, kTimeUp, kProgramQuits };

// Runs the interface thread's event loop as `way` says until `done()`
// holds or the way ends the wait; at once when `done()` holds already.
WaitEnd WaitOnInterface(const std::function<bool()>& done, const WaitWay& way = {});

// How AwaitAnswer waits: `window` ends it as it ends WaitOnInterface.
struct AwaitWay {
  QWidget* window = nullptr;
  // An answer that comes within this is waited for with no other event of
  // the program run (no input, timer or posted call): a file system that
  // answers at once lets the step go on as if nothing had been asked.
  std::chrono::milliseconds quiet{0};
  // Called as the wait goes on past `quiet` with the input running; what
  // it gives (the busy pointer, keys held) is kept until the wait ends.
  std::function<std::shared_ptr<void>()> past_quiet;
};

namespace asking_detail {
// Waits as `way` says until `heard` or one of the ends above, for the
// question `number` of `purpose`; true when the answer counts.
bool RunUntilHeard(const std::shared_ptr<Asker::State>& state, Asker::Purpose purpose, std::uint64_t number,
                   const std::function<bool()>& heard, const AwaitWay& way);
}  // namespace asking_detail

// Asks as Asker::Ask asks and waits (see above): the answer, "does not
// answer" (Answer::error), or neither when the wait ended first.
template <typename Result>
Answer<Result> AwaitAnswer(Asker& asker, Asker::Purpose purpose, const std::string& path, const std::string& key,
                           std::function<Result()> question, const AwaitWay& way) {
  auto heard = std::make_shared<std::optional<Answer<Result>>>();
  asker.Ask<Result>(purpose, path, key, std::move(question),
                    [heard](const Answer<Result>& answer) { *heard = answer; });
  const std::shared_ptr<Asker::State> state = asker.StateOf();
  const std::uint64_t number = asking_detail::Awaited(*state, purpose);
  if (!asking_detail::RunUntilHeard(
          state, purpose, number, [heard] { return heard->has_value(); }, way))
    return {};
  return **heard;
}

template <typename Result>
Answer<Result> AwaitAnswer(Asker& asker, Asker::Purpose purpose, const std::string& path, const std::string& key,
                           std::function<Result()> question, QWidget* window = nullptr) {
  AwaitWay way;
  way.window = window;
  return AwaitAnswer<Result>(asker, purpose, path, key, std::move(question), way);
}

// Runs `work`, which asks the file system about `path`, by an asker of its
// own, and gives what it gives or why it gave nothing: "does not answer",
// or neither when `window` went first.
template <typename Result>
Answer<Result> WaitWhileAnswering(QWidget* window, const std::string& path, std::function<Result()> work) {
  QObject receiver;
  Asker asker(&receiver);
  return AwaitAnswer<Result>(asker, 0, path, std::string(), std::move(work), window);
}

// What `path` is (after symbolic links), asked so; nothing when `window`
// finished or was deleted first, missing with the error when it does not
// answer. Asked as PathProbe::Ask asks: when the window's own question
// about the same path is on its way already, the one stat answers both,
// the window's question first, so that what the window does with its
// answer is done before this wait ends.
std::optional<PathExamined> ExamineWhileAnswering(QWidget* window, const std::string& path);

}  // namespace folivant::platform
