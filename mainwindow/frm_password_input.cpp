#include "mainwindow/frm_password_input.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <optional>
#include <string>

#include "app/config_lines.h"
#include "app/remembered_passwords.h"
#include "containers/archive_password.h"
#include "containers/container_kind.h"
#include "mainwindow/window_geometry.h"
#include "platform/form_controls.h"
#include "platform/keyboard_state.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// The fingerprint text of the container; nullopt when it cannot be read
// (moved away or deleted while the window was open).
std::optional<std::string> ContainerKey(const std::string& path) {
  const std::optional<double> fingerprint = GetFileFingerprint(path);
  if (!fingerprint) return std::nullopt;
  return FingerprintText(*fingerprint);
}

// The main window's "always on top" menu item is checked.
bool OwnerAlwaysOnTop(const QWidget* owner) {
  if (owner == nullptr) return false;
  const QAction* item = owner->findChild<QAction*>("mnuSiempreEncima");
  return item != nullptr && item->isChecked();
}

}  // namespace

frmPasswordInput::frmPasswordInput(QWidget* parent)
    : frmPasswordInput(parent, GetConfigStore(), GetRememberedPasswordStore()) {}

frmPasswordInput::frmPasswordInput(QWidget* parent, ConfigStore& store, RememberedPasswordStore& passwords)
    : QDialog(parent), store_(store), passwords_(passwords) {
  setObjectName("frmPasswordInput");
  // A fixed frame with a title and no system buttons: the window closes
  // through OK, Cancel or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(PixelsFromTwips(4635, TwipsPerPixelX()), PixelsFromTwips(2280, TwipsPerPixelY()));

  imgIcon = MakeControl<QLabel>(this, "imgIcon");
  PlaceControl(imgIcon, 120, 120, 480, 480);
  imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(imgIcon->size()));

  Label1 = MakeControl<QLabel>(this, "Label1");
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  PlaceControl(Label1, 750, 150, 3135, 720);

  Label2 = MakeControl<QLabel>(this, "Label2");
  PlaceControl(Label2, 610, 960, 1605, 255);

  txtPassword = MakeControl<QLineEdit>(this, "txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  // Asterisks rather than the style's own dots.
  txtPassword->setStyleSheet("lineedit-password-character: 42");
  txtPassword->setMaxLength(kMaxPasswordCharacters);
  PlaceControl(txtPassword, 2310, 945, 1695, 285);

  lblBloqMay = MakeControl<QLabel>(this, "lblBloqMay");
  lblBloqMay->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The colour of an active window's title: the palette's highlight.
  QPalette hint = lblBloqMay->palette();
  hint.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::Highlight));
  lblBloqMay->setPalette(hint);
  lblBloqMay->hide();
  PlaceControl(lblBloqMay, 600, 1260, 3495, 255);

  chkRemPassw = MakeControl<QCheckBox>(this, "chkRemPassw");
  PlaceControl(chkRemPassw, 610, 1490, 3885, 255);

  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  cmdAceptar->setText("OK");
  PlaceControl(cmdAceptar, 967, 1830, 1140, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmPasswordInput::cmdAceptar_Click);

  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 2527, 1830, 1140, 340);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmPasswordInput::cmdCancelar_Click);

  tmrDetectaBloqMay = new QTimer(this);
  tmrDetectaBloqMay->setObjectName("tmrDetectaBloqMay");
  tmrDetectaBloqMay->setInterval(kCapsLockPollMs);
  connect(tmrDetectaBloqMay, &QTimer::timeout, this, &frmPasswordInput::tmrDetectaBloqMay_Timer);
  tmrDetectaBloqMay->start();

  RegisterLoadedWindow(this);
  Form_Load();
}

void frmPasswordInput::Form_Load() {
  Uploadlanguage();
  if (OwnerAlwaysOnTop(parentWidget())) setWindowFlag(Qt::WindowStaysOnTopHint, true);

  if (const std::optional<std::string> key = ContainerKey(GetArchivePasswordState().PasswordArchivePath)) {
    if (const std::optional<std::string> remembered = passwords_.Lookup(*key)) {
      txtPassword->setText(QString::fromStdString(*remembered));
    }
  }
  chkRemPassw->setChecked(store_.Line(CfgRememberPasswords) != "0");
}

void frmPasswordInput::Uploadlanguage() {
  CLanguage& catalogue = LanguageCatalogue();
  Label1->setText(QString::fromStdString(catalogue.GetString("FRMPASSWORDINPUT_ENTERPASSWORD")));
  Label2->setText(QString::fromStdString(catalogue.GetString("FRMPASSWORD_ENTERPASSWORD")));
  lblBloqMay->setText(QString::fromStdString(catalogue.GetString("FRMPASSWORD_CAPSLOCK")));
  chkRemPassw->setText(QString::fromStdString(catalogue.GetString("FRMPASSWORD_REMPASSWORD")));
  cmdCancelar->setText(QString::fromStdString(catalogue.GetString("CANCEL")));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                             static_cast<QWidget*>(txtPassword), static_cast<QWidget*>(lblBloqMay),
                             static_cast<QWidget*>(chkRemPassw), static_cast<QWidget*>(cmdAceptar),
                             static_cast<QWidget*>(cmdCancelar)}) {
      resources->SetCommonFont(*control);
    }
  }
}

void frmPasswordInput::tmrDetectaBloqMay_Timer() {
  const bool on = platform::IsCapsLockOn();
  if (lblBloqMay->isVisibleTo(this) != on) lblBloqMay->setVisible(on);
}

void frmPasswordInput::cmdAceptar_Click() {
  // The field's own text, shared and not copied: nothing of the program's
  // holds the password but ArchivePassword.
  const QString text = txtPassword->text();
  if (text.isEmpty()) return;
  ArchivePasswordState& state = GetArchivePasswordState();
  TakePassword(state.ArchivePassword, text);
  state.PasswordEntered = true;

  // Storing never keeps the window open and never reports: the password is
  // used all the same. It is stored (or the container's forgotten) only
  // once it opened a page, so a mistyped password never replaces a good
  // one; the box's state carries over at once.
  state.RememberOnceOpened = nullptr;
  if (const std::optional<std::string> key = ContainerKey(state.PasswordArchivePath)) {
    const bool remember = chkRemPassw->isChecked();
    // The copy the lambda keeps wipes itself when the lambda goes.
    state.RememberOnceOpened = [&passwords = passwords_, key = *key, password = PasswordCopy(state.ArchivePassword),
                                remember] {
      if (remember) {
        passwords.Remember(key, password.text());
      } else {
        passwords.Forget(key);
      }
    };
    store_.ChangeLine(CfgRememberPasswords, remember ? "1" : "0");
  }
  accept();
}

void frmPasswordInput::cmdCancelar_Click() { reject(); }

void frmPasswordInput::reject() {
  GetArchivePasswordState().PasswordEntered = false;
  QDialog::reject();
}

bool frmPasswordInput::FocusOnEntry() const { return txtPassword->hasFocus() || chkRemPassw->hasFocus(); }

void frmPasswordInput::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (FocusOnEntry()) {
        event->accept();
        cmdAceptar_Click();
        return;
      }
      break;
    case Qt::Key_Escape:
      event->accept();
      cmdCancelar_Click();
      return;
    default:
      break;
  }
  QDialog::keyPressEvent(event);
}

void frmPasswordInput::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (txtPassword->text().isEmpty()) {
    txtPassword->setFocus(Qt::OtherFocusReason);
  } else {
    txtPassword->end(false);
    cmdAceptar->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace folivant
