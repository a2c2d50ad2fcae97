/*
 * Gives dialogs their frame and buttons and decides what their keys do. The button makers all go
 * through MakeDialogButton, which turns off Qt's default-button handling, so Return presses
 * nothing by itself and is left to CloseKey or ProgressWindowKey. Those two return true once they
 * have dealt with a key; the caller passes on the others.
 */
#include "settings/dialog_frame.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/window_helpers.h"
#include "settings/icons/resource_pictures.h"
#include "text/language.h"

namespace folivant {

void SetFixedDialogFrame(QDialog& dialog) {
  // CustomizeWindowHint drops the standard title bar buttons, leaving the title alone. Call this
  // before showing the dialog, since setWindowFlags hides a visible window.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setSizeGripEnabled(false);
}

void FollowOwnerAlwaysOnTop(QDialog& dialog, const QWidget* owner) {
  // With no owner, or no such action in it, the dialog is not kept on top. The state is read once,
  // at the call.
  const QAction* item = owner ? owner->findChild<QAction*>(QStringLiteral("mnuSiempreEncima")) : nullptr;
  GetDesktopWindows().SetStaysOnTop(&dialog, item != nullptr && item->isChecked());
}

QString CatalogueText(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

QPushButton* MakeDialogButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// Activating the window or closing a popup hands focus back to the control that had it, which is
// no move by the user.
bool FocusMovesToControl(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool TypedCharacterAllowed(const QLineEdit& box, const QKeyEvent& event, const QString& allowed, int max_length) {
  // Tab moves the focus on; it types nothing into the box.
  if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) return true;
  const QString typed = event.text();
  // Keys that produce no text, such as the arrows, pass.
  if (typed.isEmpty()) return true;
  if (typed.size() != 1) return false;
  const QChar c = typed.front();
  // Backspace and carriage return pass whatever the allowed set and the length.
  if (c == QChar(8) || c == QChar(13)) return true;
  if (!allowed.contains(c)) return false;
  // Typing replaces the selection, so with a limit of 3 and "123" in the box, one selected
  // character leaves 2 + 1 and the key passes; with none selected, 3 + 1 is refused.
  const int kept = box.text().size() - box.selectedText().size();
  return kept + 1 <= max_length;
}

// The row has no parent yet, so the caller must put it into a layout; the button texts are also
// the caller's to set.
QHBoxLayout* MakeOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
  ok = MakeDialogButton(parent, "cmdAceptar");
  cancel = MakeDialogButton(parent, "cmdCancelar");
  auto* row = new QHBoxLayout;
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

QPushButton* MakePictureButton(QWidget* parent, const char* name, int icon) {
  QPushButton* button = MakeDialogButton(parent, name);
  const QImage picture = DrawToolbarIcon(icon, false);
  button->setIcon(QIcon(QPixmap::fromImage(picture)));
  button->setIconSize(picture.size());
  button->resize(picture.width() + 6, picture.height() + 6);
  return button;
}

QFont BoldFormFont(QFont font) {
  font.setBold(true);
  font.setPointSizeF(8.25);
  return font;
}

bool CloseKey(QKeyEvent& key, const std::function<void()>& close) {
  if (key.key() != Qt::Key_Escape && key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  key.accept();
  close();
  return true;
}

bool ProgressWindowKey(const QDialog& window, QKeyEvent& key, const QPushButton& close_button,
                       const std::function<void()>& close) {
  if (key.key() == Qt::Key_Escape) {
    key.accept();
    // The key counts as handled even while the button is disabled; passed on, Escape would make
    // QDialog reject itself.
    if (close_button.isEnabled()) close();
    return true;
  }
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    key.accept();
    // Return clicks the focused push button; with focus elsewhere it is swallowed.
    if (auto* button = qobject_cast<QPushButton*>(window.focusWidget()); button && button->isEnabled()) {
      button->click();
    }
    return true;
  }
  return false;
}

}  // namespace folivant
