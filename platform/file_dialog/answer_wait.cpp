#include "platform/file_dialog/answer_wait.h"

#include <QDialog>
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

std::optional<PathExamined> ExamineWhileAnswering(QWidget* window, const std::string& path, LinksAt links) {
  return WaitWhileAnswering<PathExamined>(window, path, [path, links] { return ExaminePath(path, links); });
}

}  // namespace folivant::platform
