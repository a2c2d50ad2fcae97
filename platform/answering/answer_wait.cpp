#include "platform/answering/answer_wait.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace folivant::platform {
namespace answer_wait_detail {

void RunUntilAnswered(QWidget* window, const PathProbe& probe, QEventLoop& loop) {
  if (!probe.Waiting()) return;  // no thread ran the work: no answer comes
  if (window != nullptr) {
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
      QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    }
  }
  loop.exec();
}

}  // namespace answer_wait_detail

bool ThereWhileAnswering(QWidget* window, const std::string& path) {
  const QPointer<QWidget> alive(window);
  const std::optional<PathExamined> there =
      WaitWhileAnswering<PathExamined>(window, path, [path] { return ExaminePath(path, LinksAt::kTaken); });
  return (window == nullptr || !alive.isNull()) && there && there->kind != PathKind::kMissing;
}

std::optional<PathExamined> ExamineWhileAnswering(QWidget* window, const std::string& path) {
  QEventLoop loop;
  PathProbe probe(&loop);
  std::optional<PathExamined> result;
  probe.Ask(path, [&result, &loop](const PathExamined& examined) {
    result = examined;
    loop.quit();
  });
  answer_wait_detail::RunUntilAnswered(window, probe, loop);
  return result;
}

}  // namespace folivant::platform
