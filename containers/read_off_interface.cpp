#include "containers/read_off_interface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>

#include "app/window_helpers.h"
#include "platform/answering/not_answering.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant::read_away_detail {
namespace {

// Takes Escape, wherever it is pressed, for the wait, and refuses the
// reader's other input: a command given now would meet the back-end or
// the opening engine half-way through an open.
class AwayFilter final : public QObject {
 public:
  explicit AwayFilter(std::function<void()> escape) : escape_(std::move(escape)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) escape_();
        return true;
      case QEvent::ShortcutOverride:
        // Taken as the focus widget's own key, so that no shortcut runs:
        // the key press that follows comes here.
        event->accept();
        return true;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::Drop:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  std::function<void()> escape_;
};

}  // namespace

bool ReadsAway() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

struct AwayScope::Parts {
  AwayFilter filter;
  platform::BusyPointer busy;

  Parts(QWidget* window, std::function<void()> escape) : filter(std::move(escape)), busy(window) {}
};

AwayScope::AwayScope(QWidget* window, std::function<void()> escape)
    : parts_(std::make_unique<Parts>(window, std::move(escape))) {
  QCoreApplication::instance()->installEventFilter(&parts_->filter);
}

AwayScope::~AwayScope() { QCoreApplication::instance()->removeEventFilter(&parts_->filter); }

QWidget* AwayWindow() { return MainWindowForHelpers(); }

void ShowArchiveNotAnswering(const std::string& archive, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(archive, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, MainWindowForHelpers());
}

}  // namespace folivant::read_away_detail
