/*
 * Runs a wait the user can break off with Escape: while a WaitScope lives, an application-wide
 * filter hands Escape presses to the caller's callback and a BusyPointer is held for the window; a
 * separate function reports a path that did not answer.
 */
#include "authoring/asked_with_escape.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/answering/not_answering.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant::asked_detail {
namespace {

// Takes Escape, wherever it is pressed, for the wait.
class EscapeFilter final : public QObject {
 public:
  explicit EscapeFilter(std::function<void()> escape) : escape_(std::move(escape)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      escape_();
      // True ends the delivery here, so no dialog or widget also reacts to the key. Auto-repeat of
      // a held key arrives as further presses, each calling escape_ again.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> escape_;
};

}  // namespace

struct WaitScope::Parts {
  EscapeFilter filter;
  platform::BusyPointer busy;

  Parts(QWidget* window, std::function<void()> escape) : filter(std::move(escape)), busy(window) {}
};

WaitScope::WaitScope(QWidget* window, std::function<void()> escape)
    : parts_(std::make_unique<Parts>(window, std::move(escape))) {
  // A filter on the application object sees events before their receivers do, so the focus does
  // not matter.
  qApp->installEventFilter(&parts_->filter);
}

// The filter is taken off while parts_, which owns it, still exists.
WaitScope::~WaitScope() { qApp->removeEventFilter(&parts_->filter); }

void ShowNotAnswering(QWidget* window, const std::string& path, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(path, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window);
}

}  // namespace folivant::asked_detail
