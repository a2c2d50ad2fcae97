#include "settings/dialog_frame.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/window_helpers.h"
#include "text/language.h"

namespace folivant {

void SetFixedDialogFrame(QDialog& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setSizeGripEnabled(false);
}

void FollowOwnerAlwaysOnTop(QDialog& dialog, const QWidget* owner) {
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

bool FocusMovesToControl(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool TypedCharacterAllowed(const QLineEdit& box, const QKeyEvent& event, const QString& allowed, int max_length) {
  // Tab moves the focus on; it types nothing into the box.
  if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) return true;
  const QString typed = event.text();
  if (typed.isEmpty()) return true;
  if (typed.size() != 1) return false;
  const QChar c = typed.front();
  if (c == QChar(8) || c == QChar(13)) return true;
  if (!allowed.contains(c)) return false;
  const int kept = box.text().size() - box.selectedText().size();
  return kept + 1 <= max_length;
}

}  // namespace folivant
