#include "mainwindow/frm_password_input.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "containers/archive_password.h"
#include "mainwindow/form_controls.h"
#include "mainwindow/window_geometry.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
frmPasswordInput::frmPasswordInput(QWidget* parent) : QDialog(parent) {
  setObjectName("frmPasswordInput");
  // A fixed frame with a title and no system buttons: the window closes
  // through OK, Cancel or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(PixelsFromTwips(4635, TwipsPerPixelX()), PixelsFromTwips(2280, TwipsPerPixelY()));

  Label1 = MakeControl<QLabel>(this, "Label1");
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  PlaceControl(Label1, 750, 240, 3135, 495);

  Label2 = MakeControl<QLabel>(this, "Label2");
  PlaceControl(Label2, 610, 960, 1605, 255);

  txtPassword = MakeControl<QLineEdit>(this, "txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  // Asterisks rather than the style's own dots.
  txtPassword->setStyleSheet("lineedit-password-character: 42");
  txtPassword->setMaxLength(kMaxPasswordCharacters);
  PlaceControl(txtPassword, 2310, 945, 1695, 285);

  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  cmdAceptar->setText("OK");
  PlaceControl(cmdAceptar, 967, 1830, 1140, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmPasswordInput::cmdAceptar_Click);

  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 2527, 1830, 1140, 340);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmPasswordInput::cmdCancelar_Click);

  RegisterLoadedWindow(this);
  Uploadlanguage();
}

void frmPasswordInput::Uploadlanguage() {
  CLanguage& catalogue = LanguageCatalogue();
  Label1->setText(QString::fromStdString(catalogue.GetString("FRMPASSWORDINPUT_ENTERPASSWORD")));
  Label2->setText(QString::fromStdString(catalogue.GetString("FRMPASSWORD_ENTERPASSWORD")));
  cmdCancelar->setText(QString::fromStdString(catalogue.GetString("CANCEL")));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                             static_cast<QWidget*>(txtPassword), static_cast<QWidget*>(cmdAceptar),
                             static_cast<QWidget*>(cmdCancelar)}) {
      resources->SetCommonFont(*control);
    }
  }
}

void frmPasswordInput::cmdAceptar_Click() {
  const QString text = txtPassword->text();
  if (text.isEmpty()) return;
  ArchivePasswordState& state = GetArchivePasswordState();
  state.ArchivePassword = text.toStdString();
  state.PasswordEntered = true;
  accept();
}

void frmPasswordInput::cmdCancelar_Click() { reject(); }

void frmPasswordInput::reject() {
  GetArchivePasswordState().PasswordEntered = false;
  QDialog::reject();
}

bool frmPasswordInput::FocusOnEntry() const { return txtPassword->hasFocus(); }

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
  txtPassword->setFocus(Qt::OtherFocusReason);
}

}  // namespace folivant
