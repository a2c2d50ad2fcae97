#include "mainwindow/password_input_prompt.h"

#include <QApplication>
#include <QPointer>

#include "app/window_helpers.h"
#include "mainwindow/frm_password_input.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant {
using platform::GetFileNamePart;


bool PasswordInputPrompt::AskPassword(const std::string& archive) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  FlashMainWindow();
  ArchivePasswordState& state = GetArchivePasswordState();
  state.PasswordArchivePath = archive;
  // A window that goes away without OK or Cancel (its owner closing) asks
  // nothing of the back-end either.
  state.PasswordEntered = false;

  QPointer<QWidget> main_window = MainWindowForHelpers();
  // Owned by the main window, which may close while the window runs.
  QPointer<frmPasswordInput> dialog = new frmPasswordInput(main_window);
  dialog->setWindowTitle(platform::ShownText(GetFileNamePart(archive)));
  dialog->exec();
  delete dialog.data();
  if (main_window) {
    main_window->activateWindow();
    main_window->setFocus(Qt::OtherFocusReason);
  }
  return state.PasswordEntered;
}

}  // namespace folivant
