#include "platform/answering/asked_with_escape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "platform/answering/not_answering.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"

namespace folivant::platform {
namespace {

// Takes Escape for the wait where it was told to.
class EscapeFilter final : public QObject {
 public:
  EscapeFilter(QWidget* window, EscapeFrom from, std::function<void()> escape)
      : window_(window), from_(from), escape_(std::move(escape)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
      return QObject::eventFilter(watched, event);
    }
    if (from_ == EscapeFrom::kItsWindow) {
      const auto* target = qobject_cast<QWidget*>(watched);
      if (window_.isNull() || target == nullptr || target->window() != window_->window()) {
        return QObject::eventFilter(watched, event);
      }
    }
    escape_();
    return true;
  }

 private:
  QPointer<QWidget> window_;
  EscapeFrom from_;
  std::function<void()> escape_;
};

}  // namespace

struct EscapeWait::Parts {
  EscapeFilter filter;
  BusyPointer busy;
  bool filtering = false;

  Parts(QWidget* window, EscapeFrom from, std::function<void()> escape)
      : filter(window, from, std::move(escape)), busy(window) {}
};

EscapeWait::EscapeWait(QWidget* window, std::function<void()> escape, EscapeFrom from)
    : parts_(std::make_unique<Parts>(window, from, std::move(escape))) {
  parts_->filtering = from == EscapeFrom::kAnyWindow || window != nullptr;
  if (parts_->filtering) qApp->installEventFilter(&parts_->filter);
}

EscapeWait::~EscapeWait() {
  if (parts_->filtering) qApp->removeEventFilter(&parts_->filter);
}

namespace asked_detail {

void ShowNotAnswering(QWidget* window, const std::string& title, const std::string& path, int error) {
  ShowMessageBox(title, NotAnsweringText(path, error), MsgIcon::Exclamation, MsgButtons::Ok, window);
}

}  // namespace asked_detail
}  // namespace folivant::platform
