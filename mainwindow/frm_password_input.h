#pragma once
// frmPasswordInput: the modal window in which the reader types the password
// of an encrypted container. The caller sets PasswordArchivePath, captions
// the window with the container's file name and shows it over the main
// window (password_input_prompt.h).
//
// It offers the password remembered for the container (keyed by the
// container's content fingerprint, so a moved or renamed container keeps
// it) with the focus on OK. OK with a password sets the shared
// ArchivePassword and PasswordEntered and, as the remember box says, has
// the password remembered or every remembered one of the container
// forgotten once the password opened a page (PasswordOpenedAPage);
// the box's state carries over to the next prompt through configuration
// line 218. Cancel, Escape or any other close clears PasswordEntered. Enter
// while the password box or the remember box has the focus is OK. A hint
// shows while Caps Lock is on.
//
// The password goes only into the shared password state and the remembered
// password store: the box echoes asterisks, and nothing is logged or shown.
#include <QDialog>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace folivant {

struct ConfigStore;
class RememberedPasswordStore;

class frmPasswordInput : public QDialog {
  Q_OBJECT

 public:
  // The most characters txtPassword takes.
  static constexpr int kMaxPasswordCharacters = 25;
  // How often the Caps Lock state is looked at.
  static constexpr int kCapsLockPollMs = 500;

  // Runs Form_Load: the remembered password of PasswordArchivePath and the
  // remember box come from `passwords` and line 218 of `store`.
  explicit frmPasswordInput(QWidget* parent = nullptr);
  frmPasswordInput(QWidget* parent, ConfigStore& store, RememberedPasswordStore& passwords);

  // The captions of the labels, the remember box and Cancel in the active
  // language, and the common fonts.
  Q_INVOKABLE void Uploadlanguage();

  // OK: an empty box does nothing and the window stays open; otherwise the
  // typed text becomes ArchivePassword, PasswordEntered turns true, the
  // password is to be remembered or forgotten once it opened a page, line
  // 218 records the remember box,
  // and the window closes. A container that cannot be read any more (no
  // fingerprint) stores nothing and reports nothing.
  void cmdAceptar_Click();
  // Cancel: PasswordEntered turns false and the window closes.
  void cmdCancelar_Click();

  // Every way of closing the window without OK counts as Cancel.
  void reject() override;

  QLabel* imgIcon = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* txtPassword = nullptr;
  QLabel* lblBloqMay = nullptr;
  QCheckBox* chkRemPassw = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QTimer* tmrDetectaBloqMay = nullptr;

 protected:
  // Keys the focused control leaves alone reach the window: Enter is OK
  // while the focus is on the password or the remember box, Escape is
  // Cancel.
  void keyPressEvent(QKeyEvent* event) override;
  // Form_Activate: an empty box takes the focus; a pre-filled one gets the
  // caret at its end and OK takes the focus.
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void tmrDetectaBloqMay_Timer();
  // True while the focus is on a control where Enter confirms the password.
  bool FocusOnEntry() const;

  ConfigStore& store_;
  RememberedPasswordStore& passwords_;
};

}  // namespace folivant
