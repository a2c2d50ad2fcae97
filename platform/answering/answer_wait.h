#pragma once
// A step that cannot go on before the file system answers (a folder to
// make, what a chosen path is) asks off the interface thread and waits with
// the event loop running: the window stays usable meanwhile, and a mount
// that does not answer holds the worker alone. The wait ends with the
// answer, or without one when the window goes first: a dialog that
// finishes, a window deleted. A later answer is dropped.
#include <QEventLoop>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/answering/path_probe.h"
#include "platform/file_kind.h"

class QWidget;

namespace folivant::platform {

namespace answer_wait_detail {
// Runs `loop` until `probe` has answered or `window` (when given) has gone.
void RunUntilAnswered(QWidget* window, const PathProbe& probe, QEventLoop& loop);
}  // namespace answer_wait_detail

// Runs `work`, which asks the file system about `path`, on a worker in the
// turn of the mount of `path` (mount_queue.h), and gives what it gives once
// it has given it; nothing when `window` went first or no thread could run
// it.
template <typename Result>
std::optional<Result> WaitWhileAnswering(QWidget* window, const std::string& path, std::function<Result()> work) {
  QEventLoop loop;
  PathProbe probe(&loop);
  std::optional<Result> result;
  probe.Run<Result>(path, std::move(work), [&result, &loop](const Result& answer) {
    result = answer;
    loop.quit();
  });
  answer_wait_detail::RunUntilAnswered(window, probe, loop);
  return result;
}

// Whether something is at `path` (the name itself: a link that leads
// nowhere counts), asked so: false when nothing is, when it could not be
// asked, or when `window` finished or was deleted first, so that a caller
// whose window went touches nothing of it.
bool ThereWhileAnswering(QWidget* window, const std::string& path);

// What `path` is (after symbolic links), asked so; nothing when `window`
// finished or was deleted first. Asked as PathProbe::Ask asks: when the
// window's own question about the same path is on its way already, the one
// stat answers both, the window's question first, so that what the window
// does with its answer is done before this wait ends.
std::optional<PathExamined> ExamineWhileAnswering(QWidget* window, const std::string& path);

}  // namespace folivant::platform
