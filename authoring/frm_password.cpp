/*
 * Lays out two choices and two password boxes, and turns the answer into fields of the shared
 * choices object. The choice handlers switch the boxes and the Caps Lock poll together. Enter and
 * Esc go through one key handler, whether they arrive at a child control or at the dialog itself.
 * OK and Cancel both stop the poll and take the window off the loaded-window list before closing.
 */
#include "authoring/frm_password.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include "platform/form_controls.h"
#include "platform/keyboard_state.h"
#include "platform/message_box.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {

frmPassword::frmPassword(NewContainerChoices& choices, QWidget* owner) : QDialog(owner), choices_(choices) {
  setObjectName("frmPassword");
  SetFixedDialogFrame(*this);
  SetFixedTwipsSize(this, 5175, 2505);

  imgIcon = MakeControl<QLabel>(this, "imgIcon", 120, 120, 480, 480);
  imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(FormPixels(480, true)));
  optionNoProteger = MakeControl<QRadioButton>(this, "optionNoProteger", 720, 120, 4335, 255);
  OptionProteger = MakeControl<QRadioButton>(this, "OptionProteger", 720, 420, 4335, 255);
  Label1 = MakeControl<QLabel>(this, "Label1", 720, 795, 2300, 255);
  txtPassword = MakeControl<QLineEdit>(this, "txtPassword", 3060, 765, 1995, 300);
  Label2 = MakeControl<QLabel>(this, "Label2", 720, 1155, 2300, 255);
  txtPassword2 = MakeControl<QLineEdit>(this, "txtPassword2", 3060, 1125, 1995, 300);
  for (QLineEdit* box : {txtPassword, txtPassword2}) {
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(kMaxPasswordLength);
  }
  lblBloqMay = MakeControl<QLabel>(this, "lblBloqMay", 120, 1515, 4935, 255);
  lblBloqMay->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  lblBloqMay->setStyleSheet("QLabel#lblBloqMay { color: palette(highlight); }");
  lblBloqMay->hide();
  tmrDetectaBloqMay = new QTimer(this);
  tmrDetectaBloqMay->setObjectName("tmrDetectaBloqMay");
  tmrDetectaBloqMay->setInterval(kCapsLockPollMs);
  connect(tmrDetectaBloqMay, &QTimer::timeout, this, &frmPassword::tmrDetectaBloqMay_Timer);

  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  PlaceControl(cmdAceptar, 1320, 1905, 1140, 340);
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  PlaceControl(cmdCancelar, 2715, 1905, 1140, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmPassword::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmPassword::cmdCancelar_Click);
  connect(optionNoProteger, &QRadioButton::clicked, this, &frmPassword::optionNoProteger_Click);
  connect(OptionProteger, &QRadioButton::clicked, this, &frmPassword::OptionProteger_Click);

  // The form sees Enter and Esc before the control that has the focus.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  RegisterLoadedWindow(this);
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  // setChecked does not emit clicked, the signal the handlers are connected to, so
  // optionNoProteger_Click is called directly below to disable the boxes.
  optionNoProteger->setChecked(true);
  OptionProteger->setChecked(false);
  optionNoProteger_Click();
}

void frmPassword::Uploadlanguage() {
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  optionNoProteger->setText(CatalogueText("FRMPASSWORD_NOPROTECT"));
  OptionProteger->setText(CatalogueText("FRMPASSWORD_PROTECT"));
  Label1->setText(CatalogueText("FRMPASSWORD_ENTERPASSWORD"));
  Label2->setText(CatalogueText("FRMPASSWORD_REENTERPASSWORD"));
  lblBloqMay->setText(CatalogueText("FRMPASSWORD_CAPSLOCK"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

// The colours come from the application's palette, not from the box's current one, so switching
// back restores the normal Base colour after the Button colour of a disabled box.
void frmPassword::SetBoxesEnabled(bool enabled) {
  for (QLineEdit* box : {txtPassword, txtPassword2}) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, enabled ? QApplication::palette().color(QPalette::Base)
                                             : QApplication::palette().color(QPalette::Button));
    box->setPalette(palette);
    box->setEnabled(enabled);
  }
}

void frmPassword::optionNoProteger_Click() {
  tmrDetectaBloqMay->stop();
  lblBloqMay->hide();
  SetBoxesEnabled(false);
}

void frmPassword::OptionProteger_Click() {
  tmrDetectaBloqMay->start();
  // The timer's first tick comes only after 500 ms, so one is run now to show the hint at once
  // when Caps Lock is already on.
  tmrDetectaBloqMay_Timer();
  SetBoxesEnabled(true);
  // A disabled widget does not take the focus, so this has to follow SetBoxesEnabled(true).
  txtPassword->setFocus(Qt::OtherFocusReason);
}

void frmPassword::tmrDetectaBloqMay_Timer() {
  const bool on = platform::IsCapsLockOn();
  // isVisibleTo tells whether the label would show along with its window, so the comparison also
  // holds while the window is hidden.
  if (lblBloqMay->isVisibleTo(this) != on) lblBloqMay->setVisible(on);
}

// A mismatch returns before anything is written, so the choices stay untouched and the window
// stays open. Two empty boxes match and end as no protection, even with the password choice
// selected.
void frmPassword::cmdAceptar_Click() {
  const bool protect = OptionProteger->isChecked();
  if (protect && txtPassword->text() != txtPassword2->text()) {
    // The box goes through the program's one message-box function, which
    // takes the windows off the top level around it.
    platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"),
                             LanguageCatalogue().GetString("FRMMSGBOX_PASSWORDNOTMATCH"), platform::MsgIcon::None,
                             platform::MsgButtons::Ok, this);
    return;
  }
  if (protect && !txtPassword->text().isEmpty()) {
    choices_.NewContainerProtection = kProtectionPassword;
    // toStdString gives UTF-8, while the boxes' limit counts UTF-16 units, so the result can be
    // longer than 25 bytes: 25 letters é take 50.
    choices_.NewContainerPassword = txtPassword->text().toStdString();
  } else {
    choices_.NewContainerProtection = kProtectionNone;
  }
  tmrDetectaBloqMay->stop();
  UnregisterLoadedWindow(this);
  accept();
}

void frmPassword::cmdCancelar_Click() {
  choices_.NewContainerProtection = kProtectionCancelled;
  tmrDetectaBloqMay->stop();
  UnregisterLoadedWindow(this);
  // The base version is called by name because this class's reject() leads back here and would
  // recurse without end.
  QDialog::reject();
}

void frmPassword::reject() { cmdCancelar_Click(); }

bool frmPassword::Form_KeyPress(int key) {
  if (key == Qt::Key_Escape) {
    cmdCancelar_Click();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (focusWidget() == txtPassword2 || optionNoProteger->isChecked()) cmdAceptar_Click();
    // Enter never reaches a control: in the first box it does nothing.
    return true;
  }
  return false;
}

bool frmPassword::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested first because the cast holds only for key events. Returning true keeps the
  // key from the control.
  if (event->type() == QEvent::KeyPress && Form_KeyPress(static_cast<QKeyEvent*>(event)->key())) return true;
  return QDialog::eventFilter(watched, event);
}

// Catches keys that reach the dialog itself, which the filter does not watch. Without this,
// QDialog would treat Enter as a click on its default button.
void frmPassword::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyPress(event->key())) return;
  QDialog::keyPressEvent(event);
}

}  // namespace folivant
