#pragma once
// frmPassword: the first window of the creation chain. It asks whether the
// new container is protected by a password and takes the password twice;
// its answer goes to NewContainerProtection (and NewContainerPassword).
// Cancel or Esc answers "cancelled". Enter accepts only from the second
// password box or with the no-password choice, so Enter in the first box
// never accepts a password typed once.
#include <QDialog>

#include "authoring/new_container_choices.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace folivant {

class frmPassword : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxPasswordLength = 25;
  static constexpr int kCapsLockPollMs = 500;

  // `owner` decides the level (always on top or not) and owns the window.
  explicit frmPassword(NewContainerChoices& choices, QWidget* owner = nullptr);

  Q_INVOKABLE void Uploadlanguage();

  void optionNoProteger_Click();
  void OptionProteger_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  // One tick of the Caps Lock hint.
  void tmrDetectaBloqMay_Timer();

  QRadioButton* optionNoProteger = nullptr;
  QRadioButton* OptionProteger = nullptr;
  QLineEdit* txtPassword = nullptr;
  QLineEdit* txtPassword2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblBloqMay = nullptr;
  QLabel* imgIcon = nullptr;
  QTimer* tmrDetectaBloqMay = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  // Enter and Esc, seen before the focused control; true when handled.
  bool Form_KeyPress(int key);
  void SetBoxesEnabled(bool enabled);

  NewContainerChoices& choices_;
};

}  // namespace folivant
