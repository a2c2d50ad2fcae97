#include "platform/answering/answer_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/answering/path_probe.h"
#include "platform/answering/question_keys.h"

namespace folivant::platform {

WaitEnd WaitOnInterface(const std::function<bool()>& done, const WaitWay& way) {
  if (done()) return WaitEnd::kDone;
  QEventLoop loop;
  const QPointer<QWidget> alive(way.window);
  bool finished = false;
  bool time_up = false;
  const auto window_gone = [&] { return finished || (way.window != nullptr && alive.isNull()); };
  const auto over = [&] { return window_gone() || time_up || done(); };
  // Looked at before the loop sleeps, that is after each batch of events
  // (an answer posted, a key, a timer), in this wait's loop or one nested
  // in it; the loop then ends as soon as the events under way have run.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
    if (over()) loop.quit();
  });
  if (way.window != nullptr) {
    QObject::connect(way.window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (auto* dialog = qobject_cast<QDialog*>(way.window)) {
      QObject::connect(dialog, &QDialog::finished, &loop, [&] {
        finished = true;
        loop.quit();
      });
    }
  }
  QTimer deadline;
  if (way.within) {
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
      time_up = true;
      loop.quit();
    });
    deadline.start(*way.within);
  }
  // Each tick is an event: the loop looks at `done` after it.
  QTimer poll;
  if (way.poll) {
    QObject::connect(&poll, &QTimer::timeout, &loop, [] {});
    poll.start(*way.poll);
  }
  const QEventLoop::ProcessEventsFlags flags =
      way.input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  loop.exec(flags);
  if (!over()) {
    // Ended by the program's quit, which ends every loop running and keeps
    // any new one from running.
    if (way.quit_ends) return WaitEnd::kProgramQuits;
    while (!over()) QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
  }
  if (window_gone()) return WaitEnd::kWindowGone;
  if (done()) return WaitEnd::kDone;
  return WaitEnd::kTimeUp;
}

namespace asking_detail {

bool RunUntilHeard(const std::shared_ptr<Asker::State>& state, Asker::Purpose purpose, std::uint64_t number,
                   const std::function<bool()>& heard, const AwaitWay& way) {
  const auto ended_first = [&] { return Gone(*state) || Awaited(*state, purpose) != number; };
  const auto over = [&] { return heard() || ended_first(); };
  const QPointer<QWidget> window(way.window);
  WaitEnd end = WaitEnd::kTimeUp;
  if (way.quiet.count() > 0 &&
      HeardWithNothingElseRun(*state, over, std::chrono::steady_clock::now() + way.quiet)) {
    end = WaitEnd::kDone;
  }
  if (end == WaitEnd::kTimeUp) {
    const std::shared_ptr<void> meanwhile = way.past_quiet ? way.past_quiet() : nullptr;
    // The window may have gone with what `past_quiet` did.
    if (way.window != nullptr && window.isNull()) {
      end = WaitEnd::kWindowGone;
    } else {
      WaitWay wait;
      wait.window = way.window;
      end = WaitOnInterface(over, wait);
    }
  }
  if (end != WaitEnd::kDone || !heard() || ended_first()) {
    // Its answer, should it still come, is not heard.
    GiveUp(*state, purpose, number);
    return false;
  }
  return true;
}

}  // namespace asking_detail

std::optional<PathExamined> ExamineWhileAnswering(QWidget* window, const std::string& path) {
  QObject receiver;
  Asker asker(&receiver);
  const Answer<PathExamined> answer = AwaitAnswer<PathExamined>(
      asker, 0, path, kExamineKey, [path] { return ExaminePath(path); }, window);
  if (answer.DoesNotAnswer()) return PathExamined{PathKind::kMissing, answer.error};
  return answer.value;
}

}  // namespace folivant::platform
