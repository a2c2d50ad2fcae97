#include "authoring/asked_with_escape.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>

#include "platform/answering/not_answering.h"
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
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> escape_;
};

}  // namespace

// The busy pointer is put back as it was after, unless the window set
// another meanwhile.
struct WaitScope::Parts {
  QPointer<QWidget> window;
  bool had_own = false;
  QCursor before;
  EscapeFilter filter;

  explicit Parts(std::function<void()> escape) : filter(std::move(escape)) {}
};

WaitScope::WaitScope(QWidget* window, std::function<void()> escape)
    : parts_(std::make_unique<Parts>(std::move(escape))) {
  qApp->installEventFilter(&parts_->filter);
  parts_->window = window;
  if (window == nullptr) return;
  parts_->had_own = window->testAttribute(Qt::WA_SetCursor);
  parts_->before = window->cursor();
  window->setCursor(Qt::BusyCursor);
}

WaitScope::~WaitScope() {
  qApp->removeEventFilter(&parts_->filter);
  QWidget* window = parts_->window;
  if (window == nullptr || window->cursor().shape() != Qt::BusyCursor) return;
  if (parts_->had_own) {
    window->setCursor(parts_->before);
  } else {
    window->unsetCursor();
  }
}

void ShowNotAnswering(QWidget* window, const std::string& path, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(path, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, window);
}

}  // namespace folivant::asked_detail
