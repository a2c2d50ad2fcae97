#include "platform/answering/answer_wait.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "platform/answering/path_probe.h"
#include "platform/answering/question_keys.h"

namespace folivant::platform {
namespace asking_detail {

bool RunUntilHeard(const std::shared_ptr<Asker::State>& state, Asker::Purpose purpose, std::uint64_t number,
                   const std::function<bool()>& heard, QWidget* window) {
  QEventLoop loop;
  const QPointer<QWidget> alive(window);
  bool finished = false;
  const auto ended_first = [&] {
    return finished || (window != nullptr && alive.isNull()) || Gone(*state) || Awaited(*state, purpose) != number;
  };
  if (window != nullptr) {
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      QObject::connect(dialog, &QDialog::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
      });
    }
  }
  // The loop runs once: a wake ends it only once the wait is over, and an
  // end of it that is none of these (the program quitting every loop) ends
  // the wait too.
  const std::uint64_t watch = Watch(*state, purpose, [&] {
    if (heard() || ended_first()) loop.quit();
  });
  if (!heard() && !ended_first()) loop.exec();
  Unwatch(*state, watch);
  if (!heard() || ended_first()) {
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
