/*
 * Builds a small modal dialog around one text box, whose text is the only copy of the value being
 * edited. The buttons, the focus-loss check and OK read it through BoxValue and write corrections
 * back to it. The globals and the stored line stay untouched until OK runs. The window filters the
 * events of its child controls, so Enter, Esc and typed characters are judged here before a
 * control sees them. Both ways of closing set closing_ first, which keeps the focus-loss check and
 * reject() from acting again.
 */
#include "settings/frm_slideshow_interval.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "app/value_helpers.h"
#include "platform/rounding.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "settings/slideshow_seconds.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

constexpr double kShortestTime = 0.1;
constexpr double kLongestTime = 999;
// "+" stops here, so it never shows more than three digits.
constexpr std::int64_t kHighestStep = 998;

}  // namespace

// The filter loop has to follow the creation of the controls, since findChildren returns only
// those that exist by then. Form_Load comes last because it writes texts into the controls and
// sets the focus.
frmAutoTime::frmAutoTime(ConfigStore& store, ConfigGlobals& globals, QWidget* owner)
    : QDialog(owner), store_(store), globals_(globals) {
  setObjectName("frmAutoTime");
  SetFixedDialogFrame(*this);

  auto* frame = new QFrame(this);
  frame->setObjectName("Frame1");
  frame->setFrameShape(QFrame::StyledPanel);
  cmdMenos = MakeDialogButton(frame, "cmdMenos");
  cmdMenos->setText("-");
  txtTime = new QLineEdit(frame);
  txtTime->setObjectName("txtTime");
  txtTime->setAlignment(Qt::AlignCenter);
  cmdMas = MakeDialogButton(frame, "cmdMas");
  cmdMas->setText("+");
  auto* row = new QHBoxLayout(frame);
  row->addWidget(cmdMenos);
  row->addWidget(txtTime);
  row->addWidget(cmdMas);

  QHBoxLayout* buttons = MakeOkCancelRow(this, cmdAceptar, cmdCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  // The layout holds the window at its size hint, so it follows longer or shorter captions and
  // cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdMas, &QPushButton::clicked, this, &frmAutoTime::cmdMas_Click);
  connect(cmdMenos, &QPushButton::clicked, this, &frmAutoTime::cmdMenos_Click);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmAutoTime::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmAutoTime::cmdCancelar_Click);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  RegisterLoadedWindow(this);
  Form_Load(owner);
}

frmAutoTime::~frmAutoTime() { UnregisterLoadedWindow(this); }

void frmAutoTime::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM2_TITLE"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmAutoTime::Form_Load(QWidget* owner) {
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);
  box_has_focus_ = false;
  // Pages count from 1 here, so PageTimes must hold an entry 1.
  SetBoxValue(globals_.PageTimes[1]);
  // The one thing to edit: the reader can type at once.
  txtTime->setFocus(Qt::OtherFocusReason);
}

std::optional<double> frmAutoTime::BoxValue() const { return ParseSlideshowSeconds(txtTime->text().toStdString()); }

void frmAutoTime::SetBoxValue(double seconds) { txtTime->setText(QString::fromStdString(FormatDouble(seconds))); }

// Restores or clamps the text: "0" becomes 0.1, and an empty box gets the first page's time back.
void frmAutoTime::txtTime_Validate() {
  const std::optional<double> value = BoxValue();
  if (!value) {
    SetBoxValue(globals_.PageTimes[1]);
  } else if (*value < kShortestTime) {
    SetBoxValue(kShortestTime);
  } else if (*value > kLongestTime) {
    txtTime->setText("999");
  } else {
    // Leading zeros and a trailing separator go; the value stays.
    SetBoxValue(*value);
  }
}

void frmAutoTime::cmdMas_Click() {
  const std::optional<double> value = BoxValue();
  if (!value) return;
  // Halves round to the even number before the step: 2.5 becomes 2 and then shows 3, while 3.5
  // becomes 4 and then shows 5.
  const std::optional<std::int64_t> whole = platform::RoundHalfEvenToInt64(*value);
  if (whole && *whole < kHighestStep) txtTime->setText(QString::number(*whole + 1));
}

void frmAutoTime::cmdMenos_Click() {
  const std::optional<double> value = BoxValue();
  if (!value) return;
  // From 1 downwards there is no whole step left, so the box goes straight to the shortest time.
  if (*value <= 1) {
    SetBoxValue(kShortestTime);
    return;
  }
  if (const std::optional<std::int64_t> whole = platform::RoundHalfEvenToInt64(*value)) {
    txtTime->setText(QString::number(*whole - 1));
  }
}

void frmAutoTime::cmdAceptar_Click() {
  // An empty box confirmed with Enter means 1 second, unlike in txtTime_Validate, which would
  // bring back the first page's time.
  if (txtTime->text().isEmpty()) txtTime->setText("1");
  std::optional<double> value = BoxValue();
  if (!value) {
    // Enter can reach here with a text the box's validation never saw (a
    // lone separator): it gets what that validation would have given it,
    // the first page's time.
    SetBoxValue(globals_.PageTimes[1]);
    value = BoxValue();
  }
  double seconds = value.value_or(1);
  // Enter skips txtTime_Validate, so a typed 0 can arrive here; it counts as 1 second.
  if (seconds == 0) seconds = 1;
  for (std::size_t page = 1; page < globals_.PageTimes.size(); ++page) globals_.PageTimes[page] = seconds;
  globals_.LoopPages = true;
  store_.ChangeLine(CfgSlideshowSeconds, FormatDouble(seconds));
  // Set before accept(), so that a focus loss during closing does not run the validation.
  closing_ = true;
  accept();
}

void frmAutoTime::cmdCancelar_Click() {
  closing_ = true;
  // Calls the base class directly: with closing_ already set, the override below would do nothing
  // and the window would stay open.
  QDialog::reject();
}

void frmAutoTime::reject() {
  if (!closing_) cmdCancelar_Click();
}

bool frmAutoTime::Form_KeyPress(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Used up wherever the focus is: the box never receives it, and the
      // window is gone once OK has run.
      cmdAceptar_Click();
      return true;
    case Qt::Key_Escape:
      cmdCancelar_Click();
      return true;
    default:
      return false;
  }
}

// Returning true keeps the event from the control. Enter and Esc are tested first, so the
// character test for the box never has to deal with them.
bool frmAutoTime::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto& key = static_cast<QKeyEvent&>(*event);
      if (Form_KeyPress(key)) return true;
      if (watched == txtTime && !TypedCharacterAllowed(*txtTime, key, QStringLiteral("0123456789.,"), 3)) return true;
      break;
    }
    case QEvent::FocusIn:
      if (watched == txtTime) box_has_focus_ = true;
      break;
    case QEvent::FocusOut:
      if (watched == txtTime) {
        box_has_focus_ = false;
        if (!closing_ && FocusMovesToControl(static_cast<QFocusEvent*>(event)->reason())) txtTime_Validate();
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

// The filter sits on the child controls only; this catches keys that are sent to the window itself
// or that a control passed on.
void frmAutoTime::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyPress(*event)) return;
  QDialog::keyPressEvent(event);
}

void ShowSlideshowIntervalDialog(QWidget& owner, ConfigStore& store, ConfigGlobals& globals) {
  // Held by a guarded pointer: the owner may close meanwhile and take the
  // dialog with it.
  QPointer<frmAutoTime> dialog = new frmAutoTime(store, globals, &owner);
  dialog->exec();
  // If the owner has already destroyed the dialog, the pointer is null and the delete does
  // nothing.
  delete dialog.data();
}

}  // namespace folivant
