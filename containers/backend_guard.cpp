#include "containers/backend_guard.h"

#include "app/product.h"
#include "app/window_helpers.h"
#include "platform/message_box.h"

namespace folivant {

void ShowBackendRunTimeError(bool report_errors, bool stop_auto_show, const char* what) {
  if (!report_errors) return;
  if (stop_auto_show) StopAutoShow();
  platform::ShowMessageBox(kProductName, what, platform::MsgIcon::Exclamation);
}

}  // namespace folivant
