/*
 * Builds a small settings window around four configuration lines and shows it modally. The
 * constructor creates and wires the controls, then Form_Load copies the lines into them; from
 * there on the choices live in the controls alone until cmdAceptar_Click writes them back through
 * ChangeLine. Keys meant for a control arrive through eventFilter and keys for the window through
 * keyPressEvent, and both ask Form_KeyPress first. OK and Cancel set closing_ before they end the
 * dialog, so a reject() that arrives afterwards does nothing.
 */
#include "settings/frm_line_jump.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/shortcut_tables.h"
#include "app/value_helpers.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// The bar's range and the clamp in Form_Load share these bounds, which span 5% to 100% at five
// percent a level.
constexpr int kLowestLevel = 1;
constexpr int kHighestLevel = 20;
// One level is this many percent of the basis.
constexpr int kPercentPerLevel = 5;

// Numbers the members of a control array from 0, so the second radio button is named "Option1(1)".
QString ControlName(const char* name, int index) { return QStringLiteral("%1(%2)").arg(name).arg(index); }

// Joins the two lines that describe one shortcut, modifier and key, into a single readable text.
QString ShortcutName(const ConfigStore& store, int modifier_line, int key_line) {
  return QString::fromStdString(GetShortcutText(store.Line(modifier_line), store.Line(key_line), false));
}

}  // namespace

frmNivelSalto::frmNivelSalto(ConfigStore& store, QWidget* owner) : QDialog(owner), store_(store) {
  setObjectName("frmNivelSalto");
  SetFixedDialogFrame(*this);

  auto* level_frame = new QGroupBox(this);
  level_frame->setObjectName("fraNivel");
  lbl1 = new QLabel(level_frame);
  lbl1->setObjectName("lbl1");
  HScrollNivelSalto = new QScrollBar(Qt::Horizontal, level_frame);
  HScrollNivelSalto->setObjectName("HScrollNivelSalto");
  // This lifts the bar's value from 0 to 1 before its signal is connected, so lbl2 gets no text
  // from it.
  HScrollNivelSalto->setRange(kLowestLevel, kHighestLevel);
  HScrollNivelSalto->setSingleStep(1);
  // A click beside the thumb moves one level too, the same as an arrow.
  HScrollNivelSalto->setPageStep(1);
  HScrollNivelSalto->setMinimumWidth(160);
  lbl2 = new QLabel(level_frame);
  lbl2->setObjectName("lbl2");
  lbl2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbl2->setMinimumWidth(40);
  // Both radio buttons share level_frame as parent, which makes Qt treat them as one exclusive
  // group.
  for (int i = 0; i < 2; ++i) {
    Option1[i] = new QRadioButton(level_frame);
    Option1[i]->setObjectName(ControlName("Option1", i));
  }
  auto* level_grid = new QGridLayout(level_frame);
  level_grid->addWidget(lbl1, 0, 0, 1, 2);
  level_grid->addWidget(HScrollNivelSalto, 1, 0);
  level_grid->addWidget(lbl2, 1, 1);
  level_grid->addWidget(Option1[0], 2, 0, 1, 2);
  level_grid->addWidget(Option1[1], 3, 0, 1, 2);

  auto* boxes_frame = new QGroupBox(this);
  boxes_frame->setObjectName("fraOpciones");
  chkSuave = new QCheckBox(boxes_frame);
  chkSuave->setObjectName("chkSuave");
  chkManga = new QCheckBox(boxes_frame);
  chkManga->setObjectName("chkManga");
  auto* boxes_column = new QVBoxLayout(boxes_frame);
  boxes_column->addWidget(chkSuave);
  boxes_column->addWidget(chkManga);

  fraTeclas = new QGroupBox(this);
  fraTeclas->setObjectName("fraTeclas");
  auto* keys_grid = new QGridLayout(fraTeclas);
  for (int i = 0; i < 3; ++i) {
    lblHt1[i] = new QLabel(fraTeclas);
    lblHt1[i]->setObjectName(ControlName("lblHt1", i));
    lblHt1[i]->setAlignment(Qt::AlignCenter);
    lblHt3[i] = new QLabel(fraTeclas);
    lblHt3[i]->setObjectName(ControlName("lblHt3", i));
    keys_grid->addWidget(lblHt1[i], i, 0);
    keys_grid->addWidget(lblHt3[i], i, 1);
  }

  // Has to come before the connections and the key filter loop, since both need the two buttons to
  // exist.
  QHBoxLayout* buttons = MakeOkCancelRow(this, cmdAceptar, cmdCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(level_frame);
  layout->addWidget(boxes_frame);
  layout->addWidget(fraTeclas);
  layout->addLayout(buttons);
  // Ties the window to its layout's size hint, so it resizes itself when longer texts or other
  // fonts are set.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // valueChanged covers the thumb being dragged as well as every step.
  connect(HScrollNivelSalto, &QScrollBar::valueChanged, this, &frmNivelSalto::HScrollNivelSalto_Change);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmNivelSalto::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmNivelSalto::cmdCancelar_Click);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  // Undone in the destructor, so the list of loaded windows doesn't keep a pointer to a destroyed
  // dialog.
  RegisterLoadedWindow(this);
  Form_Load(owner);
}

frmNivelSalto::~frmNivelSalto() { UnregisterLoadedWindow(this); }

// Touches texts and fonts only, so running it again leaves choices that OK hasn't saved yet as
// they are.
void frmNivelSalto::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM1_MENUSALTOLINEA"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  lbl1->setText(CatalogueText("FRM1_MENU_VERTICALJUMP") + ":");
  chkSuave->setText(CatalogueText("FRM1_MENUSALTOSUAVE"));
  chkManga->setText(CatalogueText("FRM1_MENU_MANGA"));
  Option1[0]->setText(CatalogueText("FRM_MENUNIVELSALTO_WINDOW"));
  Option1[1]->setText(CatalogueText("FRM_MENUNIVELSALTO_IMAGE"));
  const QString alternative = " (" + CatalogueText("ALTERNATIVE") + ")";
  lblHt3[0]->setText(CatalogueText("FRM1_MENUSALTOLINEASETTINGS"));
  lblHt3[1]->setText(CatalogueText("FRM1_MENUSALTOLINEA"));
  lblHt3[2]->setText(CatalogueText("FRM1_MENUSALTOLINEA") + alternative);
  // The settings item itself (row 46) and the two rows of the jump (26, 27).
  lblHt1[0]->setText(ShortcutName(store_, CfgShortcutModifier46, CfgShortcutKey46));
  lblHt1[1]->setText(ShortcutName(store_, CfgShortcutModifier26, CfgShortcutKey26));
  lblHt1[2]->setText(ShortcutName(store_, CfgShortcutModifier27, CfgShortcutKey27) + alternative);
  fraTeclas->setTitle(" " + CatalogueText("FRM7_TITLE") + " ");
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

void frmNivelSalto::Form_Load(QWidget* owner) {
  Uploadlanguage();
  // The dialogs of the program all follow the main window's level.
  FollowOwnerAlwaysOnTop(*this, owner);
  // Text that doesn't parse counts as level 1, and a number outside the range moves to the nearest
  // end: 35 becomes 20.
  const int level = ParseLong(store_.Line(CfgLineJumpLevel)).value_or(kLowestLevel);
  HScrollNivelSalto->setValue(std::clamp(level, kLowestLevel, kHighestLevel));
  // The two buttons are tested separately, so a line holding neither 0 nor 1 selects neither of
  // them.
  Option1[0]->setChecked(store_.Line(CfgLineJumpBase) == "0");
  Option1[1]->setChecked(store_.Line(CfgLineJumpBase) == "1");
  // The defaults differ: any text except "0" ticks this box, while chkManga needs exactly "1".
  chkSuave->setChecked(store_.Line(CfgSoftLineJump) != "0");
  chkManga->setChecked(store_.Line(CfgMangaDirection) == "1");
  // A bar already at the stored level emits no valueChanged; with level 1 stored, lbl2 would stay
  // empty without this direct call.
  HScrollNivelSalto_Change(HScrollNivelSalto->value());
}

// Level 7 shows as "35%". Only the label changes here; the configuration waits for OK.
void frmNivelSalto::HScrollNivelSalto_Change(int level) {
  lbl2->setText(QString::number(level * kPercentPerLevel) + "%");
}

void frmNivelSalto::cmdAceptar_Click() {
  // All four every time, so the next write of the file carries them.
  store_.ChangeLine(CfgLineJumpLevel, std::to_string(HScrollNivelSalto->value()));
  // Looks at the first button alone, so "1" is written whenever that one is off.
  store_.ChangeLine(CfgLineJumpBase, Option1[0]->isChecked() ? "0" : "1");
  store_.ChangeLine(CfgSoftLineJump, chkSuave->isChecked() ? "1" : "0");
  store_.ChangeLine(CfgMangaDirection, chkManga->isChecked() ? "1" : "0");
  closing_ = true;
  accept();
}

void frmNivelSalto::cmdCancelar_Click() {
  closing_ = true;
  // The qualified call skips the override below, which would return at once now that closing_ is
  // set and leave the window open.
  QDialog::reject();
}

// Qt calls this for closings that don't come from the buttons; they are sent through the Cancel
// handler once.
void frmNivelSalto::reject() {
  if (!closing_) cmdCancelar_Click();
}

// Returns true when the key was used up, which tells both callers not to pass it on.
bool frmNivelSalto::Form_KeyPress(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      cmdAceptar_Click();
      return true;
    case Qt::Key_Escape:
      cmdCancelar_Click();
      return true;
    default:
      return false;
  }
}

// Returning true keeps the key from the control, so Enter means OK even while the Cancel button
// has the focus.
bool frmNivelSalto::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && Form_KeyPress(static_cast<QKeyEvent&>(*event))) return true;
  return QDialog::eventFilter(watched, event);
}

void frmNivelSalto::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyPress(*event)) return;
  QDialog::keyPressEvent(event);
}

void ShowLineJumpDialog(QWidget& owner, ConfigStore& store) {
  // Held by a guarded pointer: the owner may close meanwhile and take the
  // dialog with it.
  QPointer<frmNivelSalto> dialog = new frmNivelSalto(store, &owner);
  // Runs its own event loop until the dialog closes, so `store` has to stay alive for the whole
  // call.
  dialog->exec();
  // If the owner has already destroyed the dialog, the guarded pointer is null and the delete does
  // nothing.
  delete dialog.data();
}

}  // namespace folivant
