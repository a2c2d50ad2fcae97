/*
 * Asks for a page number and sends the host there when it is valid. The text box and the scroll
 * bar mirror each other through their change handlers, and the exchange ends because Qt sends no
 * change signal for a value already set. Keys pass the event filter first, where Form_KeyPress
 * takes Enter and Esc and the box's typing is limited to digits. Leaving the box for another
 * control corrects its number, whereas OK refuses an invalid one and keeps the window open.
 */
#include "settings/frm_go_to_page.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/value_helpers.h"
#include "platform/message_box.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// Page numbers are typed with four digits at most (1 to 9999).
constexpr int kTypedDigits = 4;
// A click beside the thumb moves ten pages, from 5 to 15 for instance, within the bar's range.
constexpr int kLargeStep = 10;

}  // namespace

frmPagNumber::frmPagNumber(GoToPageHost& host, QWidget* owner) : QDialog(owner), host_(host) {
  setObjectName("frmPagNumber");
  SetFixedDialogFrame(*this);

  auto* frame = new QFrame(this);
  frame->setObjectName("Frame1");
  frame->setFrameShape(QFrame::StyledPanel);
  txtPagina = new QLineEdit(frame);
  txtPagina->setObjectName("txtPagina");
  txtPagina->setAlignment(Qt::AlignCenter);
  HScrollPag = new QScrollBar(Qt::Horizontal, frame);
  HScrollPag->setObjectName("HScrollPag");
  HScrollPag->setSingleStep(1);
  HScrollPag->setPageStep(kLargeStep);
  HScrollPag->setMinimumWidth(160);
  auto* column = new QVBoxLayout(frame);
  column->addWidget(txtPagina);
  column->addWidget(HScrollPag);

  QHBoxLayout* buttons = MakeOkCancelRow(this, cmdAceptar, cmdCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // valueChanged covers the thumb being dragged as well as every step.
  connect(HScrollPag, &QScrollBar::valueChanged, this, &frmPagNumber::HScrollPag_Change);
  connect(txtPagina, &QLineEdit::textChanged, this, &frmPagNumber::txtPagina_Change);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmPagNumber::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmPagNumber::cmdCancelar_Click);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  RegisterLoadedWindow(this);
  // Comes last because it fills the controls created above; the connected handlers already run
  // while it does so.
  Form_Load(owner);
}

frmPagNumber::~frmPagNumber() { UnregisterLoadedWindow(this); }

void frmPagNumber::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM3_TITLE"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmPagNumber::Form_Load(QWidget* owner) {
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  box_has_focus_ = false;
  // The range must be set before the value, since the bar clamps: with its default maximum of 99,
  // page 150 would become 99. The lower bound of 1 keeps the range valid when the host reports no
  // pages.
  HScrollPag->setRange(1, std::max(1, host_.PageCount()));
  HScrollPag->setValue(host_.CurrentPage());
  // Written directly as well, so the box shows the host's own number even where the bar had to
  // clamp it.
  txtPagina->setText(QString::number(host_.CurrentPage()));
  // Selected, so the first digit typed replaces it.
  txtPagina->selectAll();
  txtPagina->setFocus(Qt::OtherFocusReason);
}

// Gives nullopt when ParseLong cannot read the text. The number's range is not checked here; each
// caller does that.
std::optional<int> frmPagNumber::BoxNumber() const {
  const std::optional<std::int32_t> number = ParseLong(txtPagina->text().toStdString());
  if (!number) return std::nullopt;
  return static_cast<int>(*number);
}

// Moving the bar to 12 writes "12", whose change signal sets the bar to 12 again; that is no
// change, so the chain stops there.
void frmPagNumber::HScrollPag_Change(int value) { txtPagina->setText(QString::number(value)); }

// A number out of range leaves the bar alone. With 80 pages, typing "95" moves the bar to 9 at the
// first digit and then no further; a clamped setValue would move it to 80 and overwrite the box
// while the reader types.
void frmPagNumber::txtPagina_Change() {
  const std::optional<int> number = BoxNumber();
  if (number && *number >= HScrollPag->minimum() && *number <= HScrollPag->maximum()) HScrollPag->setValue(*number);
}

// With 80 pages, "95" becomes "80" and "0" becomes "1"; unreadable text gives way to the current
// page. Each correction also reaches the bar through the text's change signal.
void frmPagNumber::txtPagina_Validate() {
  const std::optional<int> number = BoxNumber();
  if (!number) {
    txtPagina->setText(QString::number(host_.CurrentPage()));
  } else if (*number < 1) {
    txtPagina->setText("1");
  } else if (*number > host_.PageCount()) {
    txtPagina->setText(QString::number(host_.PageCount()));
  }
}

// Checks the number itself, since Enter can arrive while the focus is still in the box and
// txtPagina_Validate has not run. closing_ is set before accept() so that the focus lost in
// closing does not trigger a correction.
void frmPagNumber::cmdAceptar_Click() {
  const std::optional<int> page = BoxNumber();
  if (page && *page >= 1 && *page <= host_.PageCount()) {
    host_.GoToPage(*page);
    closing_ = true;
    accept();
    return;
  }
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"),
                           LanguageCatalogue().GetString("FRMMSGBOX_PAGENOTVALID"), platform::MsgIcon::Exclamation,
                           platform::MsgButtons::Ok, this);
}

void frmPagNumber::cmdCancelar_Click() {
  closing_ = true;
  // The base class's version is named on purpose: the override would do nothing now that closing_
  // is set.
  QDialog::reject();
}

// Other ways of closing the dialog, such as QDialog's close event, are treated as Cancel; closing_
// prevents a second run.
void frmPagNumber::reject() {
  if (!closing_) cmdCancelar_Click();
}

// Shared by the event filter and keyPressEvent; true means the key is used up and the caller must
// not pass it on.
bool frmPagNumber::Form_KeyPress(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Used up wherever the focus is: the box never receives it, and an
      // invalid number leaves the window open with its text as typed.
      cmdAceptar_Click();
      return true;
    case Qt::Key_Escape:
      cmdCancelar_Click();
      return true;
    default:
      return false;
  }
}

bool frmPagNumber::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto& key = static_cast<QKeyEvent&>(*event);
      if (Form_KeyPress(key)) return true;
      // Only the box's own keys are checked, and only after Enter and Esc have been dealt with;
      // returning true discards the refused character.
      if (watched == txtPagina && !TypedCharacterAllowed(*txtPagina, key, QStringLiteral("0123456789"), kTypedDigits)) {
        return true;
      }
      break;
    }
    case QEvent::FocusIn:
      if (watched == txtPagina) box_has_focus_ = true;
      break;
    case QEvent::FocusOut:
      if (watched == txtPagina) {
        box_has_focus_ = false;
        // Correcting only on a move to another control keeps a half-typed number intact while the
        // reader visits another window or a pop-up menu.
        if (!closing_ && FocusMovesToControl(static_cast<QFocusEvent*>(event)->reason())) txtPagina_Validate();
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// The filter is installed on the children alone, so keys delivered to the window itself are
// handled here.
void frmPagNumber::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyPress(*event)) return;
  QDialog::keyPressEvent(event);
}

void ShowGoToPageDialog(QWidget& owner, GoToPageHost& host) {
  // Held by a guarded pointer: the owner may close meanwhile and take the
  // dialog with it.
  QPointer<frmPagNumber> dialog = new frmPagNumber(host, &owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
