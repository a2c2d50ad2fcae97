#include "mainwindow/frm_transition.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "mainwindow/window_geometry.h"
#include "platform/form_controls.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

QString Text(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// The stored code of each list entry; codes 8 to 12 are out of list order.
constexpr int kCodeOfIndex[13] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 12, 9};
constexpr int kLines[3] = {CfgTransitionType, CfgTransitionDirection, CfgTransitionSpeed};
constexpr int kSpanishLanguage = 1;

}  // namespace

int TransitionCodeForIndex(int index) { return index >= 0 && index <= 12 ? kCodeOfIndex[index] : 0; }

int TransitionIndexForCode(int code) {
  for (int index = 0; index <= 12; ++index) {
    if (kCodeOfIndex[index] == code) return index;
  }
  return 0;
}

frmTransition::frmTransition(TransitionDialogHost& host, ConfigStore& store, QWidget* parent)
    : QDialog(parent), host_(host), store_(store) {
  setObjectName("frmTransition");
  // A fixed frame with a title and no system buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(PixelsFromTwips(4815, TwipsPerPixelX()), PixelsFromTwips(2820, TwipsPerPixelY()));
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Label1(" + std::to_string(i) + ")";
    Label1[i] = MakeControl<QLabel>(this, name.c_str());
    PlaceControl(Label1[i], 120, 180 + i * 420, 1455, 255);
  }
  Combo1 = MakeControl<QComboBox>(this, "Combo1");
  PlaceControl(Combo1, 1620, 135, 3015, 315);
  Combo2 = MakeControl<QComboBox>(this, "Combo2");
  PlaceControl(Combo2, 1620, 555, 3015, 315);
  HScroll1 = MakeControl<QScrollBar>(this, "HScroll1");
  HScroll1->setOrientation(Qt::Horizontal);
  HScroll1->setRange(1, 10);
  HScroll1->setPageStep(1);
  PlaceControl(HScroll1, 1620, 1000, 3015, 255);
  Label2 = MakeControl<QLabel>(this, "Label2");
  Label2->setFrameShape(QFrame::Box);
  Label2->setAlignment(Qt::AlignCenter);
  PlaceControl(Label2, 120, 2340, 1455, 315);
  cmdApplyPrev = MakeControl<QToolButton>(this, "cmdApplyPrev");
  cmdApplyPrev->setArrowType(Qt::LeftArrow);
  connect(cmdApplyPrev, &QToolButton::clicked, this, &frmTransition::cmdApplyPrev_Click);
  cmdApplyNext = MakeControl<QToolButton>(this, "cmdApplyNext");
  cmdApplyNext->setArrowType(Qt::RightArrow);
  connect(cmdApplyNext, &QToolButton::clicked, this, &frmTransition::cmdApplyNext_Click);
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  cmdAceptar->setAutoDefault(false);
  PlaceControl(cmdAceptar, 2040, 2280, 1200, 375);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmTransition::cmdAceptar_Click);
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  cmdCancelar->setAutoDefault(false);
  PlaceControl(cmdCancelar, 3435, 2280, 1200, 375);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmTransition::cmdCancelar_Click);

  RegisterLoadedWindow(this);
  Form_Load();
}

void frmTransition::Uploadlanguage() {
  setWindowTitle(Text("FRM1_MENU_TRANSIMAGE"));
  cmdAceptar->setText(Text("OK"));
  cmdCancelar->setText(Text("CANCEL"));
  Label2->setText(Text("FRM1_MENU_FILTERAPPLY"));
  Label1[0]->setText(Text("FRMSEARCH_TYPE"));
  Label1[1]->setText(Text("FRMTRANS_ORIENTACION"));
  Label1[2]->setText(Text("FRMTRANS_VELOCIDAD"));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : findChildren<QWidget*>()) resources->SetCommonFont(*control);
  }
}

void frmTransition::Form_Load() {
  Uploadlanguage();
  // The lists are filled once, when the window loads.
  for (const char* key : {"FRM1_MENU_FILTERNO", "FRMTRANS_TURNINGPAGES", "FRMTRANS_TOTALROTATION", "FRMTRANS_SHIFT",
                          "FRMTRANS_TOTALSHIFT", "FRMTRANS_EXPANSION", "FRMTRANS_PUSH", "FRMTRANS_REPLACE"}) {
    Combo1->addItem(Text(key));
  }
  Combo1->addItem(Text("FRMTRANS_REPLACE") + " 2");
  Combo1->addItem(Text("FRMTRANS_REPLACECENTER"));
  Combo1->addItem(Text("FRMTRANS_APARECER"));
  Combo1->addItem(LanguageCatalogue().GetLanguageSelected() == kSpanishLanguage ? "Cuadros Aleatorios"
                                                                                : "Checkerboard");
  Combo1->addItem("Random");
  Combo2->addItem(Text("FRMTRANS_HORIZONTAL"));
  Combo2->addItem(Text("FRMTRANS_VERTICAL"));

  for (int i = 0; i < 3; ++i) start_lines_[i] = store_.Line(kLines[i]);
  start_page_ = host_.CurrentPage();
  if (host_.AlwaysOnTopChecked()) GetDesktopWindows().SetStaysOnTop(this, true);

  Combo1->setCurrentIndex(TransitionIndexForCode(ParseLong(start_lines_[0]).value_or(0)));
  Combo2->setCurrentIndex(start_lines_[1] == "1" ? 1 : 0);
  // A speed the bar cannot show (11 is accepted at start-up) sits at its end.
  HScroll1->setValue(ParseLong(start_lines_[2]).value_or(6));

  // The apply buttons take a toolbar icon's size, just above the label that
  // titles them, at its two ends.
  QSize icon(24, 24);
  if (frmResources* resources = LoadedResources()) {
    // The box measures a toolbar icon: it is given one when it holds none
    // yet (before the first document's toolbar is sized).
    PictureBox& box = resources->PictureTamanoControles();
    if (box.Picture().isNull()) box.SetPicture(resources->But(1, false).Picture());
    const QSize size = box.size();
    if (!size.isEmpty()) icon = size;
  }
  const QRect label = Label2->geometry();
  const int top = label.top() - static_cast<int>(icon.height() * 1.05);
  cmdApplyNext->setGeometry(label.right() + 1 - icon.width(), top, icon.width(), icon.height());
  cmdApplyPrev->setGeometry(label.left(), top, icon.width(), icon.height());
  UpdateApplyButtons();
}

void frmTransition::GetTransitionSettings(std::string& type, std::string& direction, std::string& speed) const {
  type = std::to_string(TransitionCodeForIndex(Combo1->currentIndex()));
  direction = std::to_string(std::max(0, Combo2->currentIndex()));
  speed = std::to_string(HScroll1->value());
}

void frmTransition::UpdateApplyButtons() {
  if (host_.DocumentKind() == -1) {
    cmdApplyPrev->setEnabled(false);
    cmdApplyNext->setEnabled(false);
    return;
  }
  const int current = host_.CurrentPage();
  const int second = host_.SecondPage();
  const int last_shown = second != -1 && host_.DoublePageChecked() ? second : current;
  cmdApplyPrev->setEnabled(current > 1);
  cmdApplyNext->setEnabled(host_.PageCount() >= last_shown + 1);
}

// The lines take the controls' values without being marked changed.
void frmTransition::StoreLines() {
  std::string values[3];
  GetTransitionSettings(values[0], values[1], values[2]);
  for (int i = 0; i < 3; ++i) store_.ConfigLines[kLines[i]] = values[i];
}

void frmTransition::SetBusy(bool busy) {
  cmdCancelar->setEnabled(!busy);
  cmdAceptar->setEnabled(!busy);
  if (busy) {
    cmdApplyPrev->setEnabled(false);
    cmdApplyNext->setEnabled(false);
  }
}

void frmTransition::Apply(bool next) {
  StoreLines();
  SetBusy(true);
  // The page change lets events run; the dialog may be gone afterwards.
  QPointer<frmTransition> self(this);
  if (next) {
    host_.NextPage();
  } else {
    host_.PreviousPage();
  }
  if (!self) return;
  UpdateApplyButtons();
  SetBusy(false);
}

void frmTransition::cmdApplyPrev_Click() { Apply(false); }
void frmTransition::cmdApplyNext_Click() { Apply(true); }

void frmTransition::ReturnAndClose() {
  QPointer<frmTransition> self(this);
  if (host_.CurrentPage() != start_page_) host_.GoToPage(start_page_);
  if (!self) return;
  // Marked now, so that the next write of the configuration saves them.
  for (int line : kLines) store_.ChangeLine(line, store_.Line(line));
  closing_ = true;
  done(QDialog::Accepted);
}

void frmTransition::cmdAceptar_Click() {
  StoreLines();
  SetBusy(true);
  ReturnAndClose();
}

void frmTransition::cmdCancelar_Click() {
  for (int i = 0; i < 3; ++i) store_.ConfigLines[kLines[i]] = start_lines_[i];
  SetBusy(true);
  ReturnAndClose();
}

bool frmTransition::LinesAsAtStart() const {
  for (int i = 0; i < 3; ++i) {
    if (store_.Line(kLines[i]) != start_lines_[i]) return false;
  }
  return true;
}

void frmTransition::reject() {
  if (!closing_ && LinesAsAtStart()) cmdCancelar_Click();
}

void frmTransition::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // No default action.
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void ShowTransitionDialog(QWidget& owner, TransitionDialogHost& host, ConfigStore& store) {
  frmTransition dialog(host, store, &owner);
  dialog.exec();
}

}  // namespace folivant
