#include "containers/read_off_interface.h"

#include <QCoreApplication>
#include <QThread>

#include "app/window_helpers.h"
#include "platform/answering/not_answering.h"
#include "platform/answering/wait_keys.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant::read_away_detail {

bool ReadsAway() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

// Escape, wherever it is pressed, is taken for the wait, and the reader's
// other input is refused: a command the reader gives now would meet the
// back-end or the opening engine half-way through an open.
struct AwayScope::Parts {
  platform::WaitKeys keys;
  platform::BusyPointer busy;

  Parts(QWidget* window, std::function<void()> escape)
      : keys(window, std::move(escape), platform::EscapeFrom::kAnyWindow, platform::OtherInput::kRefused),
        busy(window) {}
};

AwayScope::AwayScope(QWidget* window, std::function<void()> escape)
    : parts_(std::make_unique<Parts>(window, std::move(escape))) {
  parts_->keys.Waiting(true);
}

AwayScope::~AwayScope() = default;

QWidget* AwayWindow() { return MainWindowForHelpers(); }

void ShowArchiveNotAnswering(const std::string& archive, int error) {
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), platform::NotAnsweringText(archive, error),
                           platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, MainWindowForHelpers());
}

}  // namespace folivant::read_away_detail
