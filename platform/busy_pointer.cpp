#include "platform/busy_pointer.h"

#include <QWidget>

namespace folivant::platform {

BusyPointer::BusyPointer(QWidget* window) : window_(window) {
  if (window_.isNull()) return;
  had_own_ = window_->testAttribute(Qt::WA_SetCursor);
  before_ = window_->cursor();
  window_->setCursor(Qt::BusyCursor);
}

BusyPointer::~BusyPointer() {
  if (window_.isNull() || window_->cursor().shape() != Qt::BusyCursor) return;
  // A window without a pointer of its own shows its parent's again.
  if (had_own_) {
    window_->setCursor(before_);
  } else {
    window_->unsetCursor();
  }
}

}  // namespace folivant::platform
