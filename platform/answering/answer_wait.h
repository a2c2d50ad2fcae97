#pragma once
// A step that cannot go on before the file system answers (a folder to
// make, what a chosen path is), in a flow written as one synchronous
// procedure (the opening engine, a dialog's OK), asks through the window's
// asker (asker.h) and waits with the event loop running: the window stays
// usable meanwhile, and a mount that does not answer holds the worker
// alone. This is the one such wait; a window that need not stop its
// procedure asks with Asker::Ask and goes on.
//
// The wait ends with the answer or "does not answer", or without either
// when, first, a newer question of the same purpose supersedes it, the
// purpose is given up (Escape, Stop, a time out: Asker::GiveUp), the asker
// goes, or `window` goes (deleted, or a dialog that finishes). An answer
// that comes in the same turn as one of those counts no more; a later one
// is dropped.
#include <QObject>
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

namespace asking_detail {
// Runs the event loop until `heard` or one of the ends above, for the
// question `number` of `purpose`; true when the answer counts.
bool RunUntilHeard(const std::shared_ptr<Asker::State>& state, Asker::Purpose purpose, std::uint64_t number,
                   const std::function<bool()>& heard, QWidget* window);
}  // namespace asking_detail

// Asks as Asker::Ask asks and waits (see above): the answer, "does not
// answer" (Answer::error), or neither when the wait ended first.
template <typename Result>
Answer<Result> AwaitAnswer(Asker& asker, Asker::Purpose purpose, const std::string& path, const std::string& key,
                           std::function<Result()> question, QWidget* window = nullptr) {
  auto heard = std::make_shared<std::optional<Answer<Result>>>();
  asker.Ask<Result>(purpose, path, key, std::move(question),
                    [heard](const Answer<Result>& answer) { *heard = answer; });
  const std::shared_ptr<Asker::State> state = asker.StateOf();
  const std::uint64_t number = asking_detail::Awaited(*state, purpose);
  if (!asking_detail::RunUntilHeard(
          state, purpose, number, [heard] { return heard->has_value(); }, window))
    return {};
  return **heard;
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
