#pragma once
// frmPasswordInput: the modal window in which the reader types the password
// of an encrypted container. The caller captions it with the container's
// file name and shows it over the main window (password_input_prompt.h).
// OK with a password sets the shared ArchivePassword and PasswordEntered;
// Cancel, Escape or any other close clears PasswordEntered. Enter while
// the password box has the focus is OK.
//
// The password is never written anywhere else: the box echoes asterisks
// and the text goes only into the shared password state.
#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace folivant {

class frmPasswordInput : public QDialog {
  Q_OBJECT

 public:
  // The most characters txtPassword takes.
  static constexpr int kMaxPasswordCharacters = 25;

  explicit frmPasswordInput(QWidget* parent = nullptr);

  // The captions of the labels and Cancel in the active language, and the
  // common fonts.
  Q_INVOKABLE void Uploadlanguage();

  // OK: an empty box does nothing and the window stays open; otherwise the
  // typed text becomes ArchivePassword, PasswordEntered turns true and the
  // window closes.
  void cmdAceptar_Click();
  // Cancel: PasswordEntered turns false and the window closes.
  void cmdCancelar_Click();

  // Every way of closing the window without OK counts as Cancel.
  void reject() override;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* txtPassword = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;

 protected:
  // Keys the focused control leaves alone reach the window: Enter is OK
  // while the focus is on the password entry, Escape is Cancel.
  void keyPressEvent(QKeyEvent* event) override;
  // The password box takes the focus when the window shows.
  void showEvent(QShowEvent* event) override;

 private:
  // True while the focus is on a control where Enter confirms the password.
  bool FocusOnEntry() const;
};

}  // namespace folivant
