/*
 * Ties the busy pointer and the Escape key of a wait to the life of one object, and builds the
 * error box for a path that does not answer.
 */
#include "platform/answering/asked_with_escape.h"

#include "platform/answering/not_answering.h"
#include "platform/busy_pointer.h"
#include "platform/message_box.h"

namespace folivant::platform {

struct EscapeWait::Parts {
  WaitKeys keys;
  BusyPointer busy;

  Parts(QWidget* window, EscapeFrom from, std::function<void()> escape)
      : keys(window, std::move(escape), from, OtherInput::kPasses), busy(window) {}
};

EscapeWait::EscapeWait(QWidget* window, std::function<void()> escape, EscapeFrom from)
    : parts_(std::make_unique<Parts>(window, from, std::move(escape))) {
  parts_->keys.Waiting(true);
}

// Defaulted here, where Parts is complete: the header only declares it, and unique_ptr cannot
// delete an incomplete type.
EscapeWait::~EscapeWait() = default;

namespace asked_detail {

void ShowNotAnswering(QWidget* window, const std::string& title, const std::string& path, int error) {
  ShowMessageBox(title, NotAnsweringText(path, error), MsgIcon::Exclamation, MsgButtons::Ok, window);
}

}  // namespace asked_detail
}  // namespace folivant::platform
