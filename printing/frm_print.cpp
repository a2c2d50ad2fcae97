/*
 * Shows the print dialog, gathers what to print and how, and either prints at once or stores a
 * job. The constructor builds the controls and ends in Form_Load, which puts back the remembered
 * choices or sets defaults; mode changes made by code or by click all end in ApplyMode. OK prints
 * the current page itself in mode 1 and fills parts_.job in modes 2 to 4. Closing goes through
 * done, which saves the choices, after Cancel too. A second face over the settings draws a
 * miniature sheet, with preview_ as its position and custom_items_ as the typed page list.
 */
#include "printing/frm_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "app/page_range.h"
#include "app/window_helpers.h"
#include "platform/form_controls.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "printing/frm_print_tip.h"
#include "printing/qt_printer.h"
#include "settings/icons/resource_pictures.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

std::string Text(const char* key) { return LanguageCatalogue().GetString(key); }
QString QText(const char* key) { return QString::fromStdString(Text(key)); }

std::string BoxText(const QLineEdit* box) { return box->text().toStdString(); }

// The system's printers: QPrinterInfo lists them; the current one is a
// QPrinter made for the chosen name, kept with its page setup.
class SystemPrinterChoice final : public PrinterChoice {
 public:
  // Without a default printer a plain QPrinter is made, so printer_ is set from the start and the
  // other methods can dereference it unchecked.
  SystemPrinterChoice() {
    const QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
    if (!fallback.isNull()) printer_ = std::make_unique<QPrinter>(fallback, QPrinter::HighResolution);
    else printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  }
  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    return names;
  }
  std::string CurrentName() const override { return printer_->printerName().toStdString(); }
  // An unknown name returns false and leaves the current printer in place. Choosing the current
  // name again keeps the same QPrinter, and with it the page setup made in ShowProperties; OK
  // selects once more before printing, so rebuilding here would lose that setup. A different name
  // replaces the object, which ends references handed out earlier by Current.
  bool Select(const std::string& name) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) return false;
    if (CurrentName() != name) printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    return true;
  }
  QPrinter& Current() override { return *printer_; }
  // The dialog works directly on printer_, so accepted changes stay with it until another printer
  // is selected. The result is true even when the user cancels.
  bool ShowProperties(QWidget* owner) override {
    QPageSetupDialog dialog(printer_.get(), owner);
    dialog.setObjectName("PrinterProperties");
    dialog.exec();
    return true;
  }

 private:
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace

std::unique_ptr<PrinterChoice> SystemPrinters() { return std::make_unique<SystemPrinterChoice>(); }

frmPrint::frmPrint(PrintDialogParts& parts, QWidget* parent) : QDialog(parent), parts_(parts) {
  setObjectName("frmPrint");
  // CustomizeWindowHint with the title hint alone gives a title bar without a close button; the
  // user leaves through OK, Cancel or Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto button = [](QWidget* owner, const char* name, int l, int t, int w, int h) {
    auto* b = MakeControl<QPushButton>(owner, name, l, t, w, h);
    // In a QDialog push buttons are auto-default, and Enter would press one of them; this turns
    // that off for the buttons made here.
    b->setAutoDefault(false);
    return b;
  };
  lblImpresora = MakeControl<QLabel>(this, "lblImpresora", 120, 150, 1080, 285);
  cmbImpresoras = MakeControl<QComboBox>(this, "cmbImpresoras", 1260, 90, 2850, 340);
  cmdConfigurar = button(this, "cmdConfigurar", 4170, 90, 1275, 340);

  frameMode = MakeControl<QGroupBox>(this, "frameMode", 120, 520, 5325, 3050);
  // The four mode buttons share the parent frameMode, which makes Qt treat them as one exclusive
  // group. The orientation buttons sit in framePlacement and so form a group of their own.
  Option1 = MakeControl<QRadioButton>(frameMode, "Option1", 120, 200, 5100, 255);
  Option2 = MakeControl<QRadioButton>(frameMode, "Option2", 120, 470, 5100, 255);
  Option3 = MakeControl<QRadioButton>(frameMode, "Option3", 120, 760, 2400, 255);
  lblDesde = MakeControl<QLabel>(frameMode, "lblDesde", 2550, 760, 540, 255);
  txtDesde = MakeControl<QLineEdit>(frameMode, "txtDesde", 3120, 730, 600, 300);
  lblHasta = MakeControl<QLabel>(frameMode, "lblHasta", 3780, 760, 480, 255);
  txtHasta = MakeControl<QLineEdit>(frameMode, "txtHasta", 4290, 730, 600, 300);
  Option4 = MakeControl<QRadioButton>(frameMode, "Option4", 120, 1070, 5100, 255);
  txtInputPages = MakeControl<QLineEdit>(frameMode, "txtInputPages", 400, 1350, 3400, 300);
  cmdTip = button(frameMode, "cmdTip", 3900, 1330, 1320, 340);
  chkUseDouble = MakeControl<QCheckBox>(frameMode, "chkUseDouble", 120, 1750, 5100, 255);
  chkSoloImpares = MakeControl<QCheckBox>(frameMode, "chkSoloImpares", 120, 2050, 2690, 255);
  chkSoloPares = MakeControl<QCheckBox>(frameMode, "chkSoloPares", 2820, 2050, 2475, 255);
  lblNumeroCopias = MakeControl<QLabel>(frameMode, "lblNumeroCopias", 120, 2500, 2400, 285);
  txtNumeroCopias = MakeControl<QLineEdit>(frameMode, "txtNumeroCopias", 2600, 2470, 500, 300);
  cmdMenos = button(frameMode, "cmdMenos", 3150, 2450, 380, 340);
  cmdMas = button(frameMode, "cmdMas", 3580, 2450, 380, 340);

  framePlacement = MakeControl<QGroupBox>(this, "framePlacement", 120, 3650, 5325, 2550);
  OptionVertical = MakeControl<QRadioButton>(framePlacement, "OptionVertical", 120, 250, 2800, 255);
  OptionHorizontal = MakeControl<QRadioButton>(framePlacement, "OptionHorizontal", 120, 560, 2800, 255);
  chkCentrar = MakeControl<QCheckBox>(framePlacement, "chkCentrar", 3000, 250, 2200, 255);
  cmdVerPosicion = button(framePlacement, "cmdVerPosicion", 3000, 540, 2200, 340);
  lblZoom = MakeControl<QLabel>(framePlacement, "lblZoom", 120, 1150, 1250, 285);
  txtZoom = MakeControl<QLineEdit>(framePlacement, "txtZoom", 1400, 1120, 600, 300);
  cmdZoomMenos = button(framePlacement, "cmdZoomMenos", 2050, 1100, 380, 340);
  cmdZoomMas = button(framePlacement, "cmdZoomMas", 2480, 1100, 380, 340);

  // OK and Cancel stand in the strip below the preview face (6480 of the
  // window's 6950 twips), so the face never covers part of them.
  cmdAceptar = button(this, "cmdAceptar", 1500, 6540, 1140, 340);
  cmdCancelar = button(this, "cmdCancelar", 2920, 6540, 1140, 340);

  // The preview face, over the settings.
  frmVerPosicion = MakeControl<QWidget>(this, "frmVerPosicion", 0, 0, 5565, 6480);
  // A child widget is transparent by default; without its own background the settings below would
  // show through this face.
  frmVerPosicion->setAutoFillBackground(true);
  auto* border = MakeControl<QFrame>(frmVerPosicion, "frmBorde", 640, 360, 4245, 5445);
  border->setFrameShape(QFrame::Box);
  frmMarco = MakeControl<QWidget>(border, "frmMarco", 150, 200, 3945, 5145);
  pctHoja = new QLabel(frmMarco);
  pctHoja->setObjectName("pctHoja");
  pctHoja->setFrameShape(QFrame::Box);
  pctHoja->setAutoFillBackground(true);
  pctHoja->setBackgroundRole(QPalette::Base);
  // Imagen is a child of the sheet pctHoja, so its position counts from the sheet's corner and it
  // is clipped at the sheet's edges.
  Imagen = new QLabel(pctHoja);
  Imagen->setObjectName("Imagen");
  Imagen->hide();
  cmdVolver = button(frmVerPosicion, "cmdVolver", 640, 6000, 1140, 340);
  cmdAnt = button(frmVerPosicion, "cmdAnt", 2900, 6000, 390, 390);
  cmdAnt->setText("<");
  txtPagina = MakeControl<QLineEdit>(frmVerPosicion, "txtPagina", 3390, 6055, 855, 280);
  txtPagina->setReadOnly(true);
  txtPagina->setAlignment(Qt::AlignCenter);
  cmdSig = button(frmVerPosicion, "cmdSig", 4495, 6000, 390, 390);
  cmdSig->setText(">");

  // The filter discards unsuitable keys, checks the number boxes when they lose the focus and
  // sends the focus on from the page counter.
  for (QLineEdit* box : {txtDesde, txtHasta, txtNumeroCopias, txtZoom, txtInputPages, txtPagina}) {
    box->installEventFilter(this);
    if (box != txtInputPages && box != txtPagina) box->setAlignment(Qt::AlignCenter);
  }
  txtDesde->setMaxLength(4);
  txtHasta->setMaxLength(4);
  // Two digits for copies and three for the zoom match the upper bounds of 99 and 999 applied on
  // OK.
  txtNumeroCopias->setMaxLength(2);
  txtZoom->setMaxLength(3);
  // Form_Load gives this box no default of its own, so this sample list stays unless remembered
  // settings replace it.
  txtInputPages->setText("1,3");
  txtNumeroCopias->setText("1");
  txtZoom->setText("100");
  cmdMenos->setText("-");
  cmdMas->setText("+");
  cmdZoomMenos->setText("-");
  cmdZoomMas->setText("+");
  OptionVertical->setChecked(true);
  chkCentrar->setChecked(true);

  // The signal clicked comes from the user and not from setChecked, so ApplyMode can set these
  // buttons without calling itself again.
  connect(Option1, &QRadioButton::clicked, this, &frmPrint::Option1_Click);
  connect(Option2, &QRadioButton::clicked, this, &frmPrint::Option2_Click);
  connect(Option3, &QRadioButton::clicked, this, &frmPrint::Option3_Click);
  connect(Option4, &QRadioButton::clicked, this, &frmPrint::Option4_Click);
  // The odd and even boxes exclude each other, whoever checks them.
  connect(chkSoloImpares, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chkSoloPares->setChecked(false);
  });
  connect(chkSoloPares, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chkSoloImpares->setChecked(false);
  });
  connect(cmdAceptar, &QPushButton::clicked, this, &frmPrint::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmPrint::cmdCancelar_Click);
  connect(cmdConfigurar, &QPushButton::clicked, this, &frmPrint::cmdConfigurar_Click);
  connect(cmdTip, &QPushButton::clicked, this, &frmPrint::cmdTip_Click);
  connect(cmdMas, &QPushButton::clicked, this, &frmPrint::cmdMas_Click);
  connect(cmdMenos, &QPushButton::clicked, this, &frmPrint::cmdMenos_Click);
  connect(cmdZoomMas, &QPushButton::clicked, this, &frmPrint::cmdZoomMas_Click);
  connect(cmdZoomMenos, &QPushButton::clicked, this, &frmPrint::cmdZoomMenos_Click);
  connect(cmdVerPosicion, &QPushButton::clicked, this, &frmPrint::cmdVerPosicion_Click);
  connect(cmdSig, &QPushButton::clicked, this, &frmPrint::cmdSig_Click);
  connect(cmdAnt, &QPushButton::clicked, this, &frmPrint::cmdAnt_Click);
  connect(cmdVolver, &QPushButton::clicked, this, &frmPrint::cmdVolver_Click);
  // The signal activated is sent for a choice by the user, not when code fills the list or sets
  // its index. That is why cmdConfigurar_Click and cmdAceptar_Click select the shown printer again
  // themselves.
  connect(cmbImpresoras, &QComboBox::activated, this, [this] {
    if (parts_.printers) parts_.printers->Select(cmbImpresoras->currentText().toStdString());
  });

  RegisterLoadedWindow(this);
  // Comes last because it writes to nearly all the controls built above.
  Form_Load();
}

frmPrint::~frmPrint() { UnregisterLoadedWindow(this); }

// Writes captions and the title but no entered values, so it can run again on an open dialog
// without losing the user's input. The font step is skipped while no resources window is loaded.
void frmPrint::Uploadlanguage() {
  setWindowTitle(QText("FRMIMPRIMIR_TITLE"));
  cmdConfigurar->setText(QText("FRM1_MENU_MENUCONFIG"));
  cmdAceptar->setText(QText("OK"));
  cmdCancelar->setText(QText("CANCEL"));
  Option1->setText(QText("FRMIMPRIMIR_PRINTCURRENTIMAGE"));
  Option2->setText(QText("FRMIMPRIMIR_PRINTALL"));
  Option3->setText(QText("FRMIMPRIMIR_PRINTRANGE"));
  Option4->setText(QText("FRMIMPRIMIR_PRINTINPUTPAGES"));
  cmdTip->setText(QText("FRMIMPRIMIR_PRINTTIP"));
  lblImpresora->setText(QText("FRMIMPRIMIR_PRINTER"));
  lblDesde->setText(QText("FRMIMPRIMIR_FROM"));
  lblHasta->setText(QText("FRMIMPRIMIR_TO"));
  lblNumeroCopias->setText(QText("FRMIMPRIMIR_COPIES"));
  OptionHorizontal->setText(QText("FRMIMPRIMIR_LANDSCAPE"));
  OptionVertical->setText(QText("FRMIMPRIMIR_VERTICAL"));
  chkCentrar->setText(QText("FRMIMPRIMIR_CENTER"));
  lblZoom->setText(QText("FRMIMPRIMIR_ZOOM"));
  cmdVolver->setText(QText("FRMIMPRIMIR_BACK"));
  cmdVerPosicion->setText(QText("FRMIMPRIMIR_SHOWPOSITION"));
  chkSoloImpares->setText(QText("FRMIMPRIMIR_SOLOIMPARES"));
  chkSoloPares->setText(QText("FRMIMPRIMIR_SOLOPARES"));
  chkUseDouble->setText(QText("FRMIMPRIMIR_DOUBLEPAGECONFIG"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

int frmPrint::PageCount() const { return parts_.pages ? parts_.pages->ListCount() : 0; }

void frmPrint::Form_Load() {
  Uploadlanguage();
  frmVerPosicion->hide();
  setFixedSize(FormPixels(5565, true), FormPixels(6950, false));
  GetDesktopWindows().SetStaysOnTop(this, parts_.always_on_top);
  cmbImpresoras->clear();
  // The list must be filled before RestorePrintSettings, which looks for the remembered printer
  // among its entries.
  if (parts_.printers)
    for (const std::string& name : parts_.printers->Names()) cmbImpresoras->addItem(QString::fromStdString(name));
  // Restored settings replace all the defaults below; the two are not mixed.
  if (RestorePrintSettings()) return;
  chkUseDouble->setChecked(true);
  if (cmbImpresoras->count() > 0) {
    // The first entry is the fallback when the current printer's name is not in the list.
    cmbImpresoras->setCurrentIndex(0);
    if (parts_.printers) {
      const int current = cmbImpresoras->findText(QString::fromStdString(parts_.printers->CurrentName()));
      if (current >= 0) cmbImpresoras->setCurrentIndex(current);
    }
  }
  SetMode(1);
  txtZoom->setText("100");
  OptionVertical->setChecked(true);
  txtDesde->setText("1");
  txtHasta->setText(QString::number(PageCount()));
  txtNumeroCopias->setText("1");
}

// Returns false, having changed nothing, when there are no saved settings; Form_Load then sets its
// defaults.
bool frmPrint::RestorePrintSettings() {
  if (parts_.settings == nullptr || !parts_.settings->PrintSettingsSaved) return false;
  const PrintDialogChoices& remembered = parts_.settings->choices;
  if (cmbImpresoras->count() > 0) {
    // If the remembered printer is no longer listed, the first entry stays chosen.
    cmbImpresoras->setCurrentIndex(0);
    for (int i = 0; i < cmbImpresoras->count(); ++i)
      if (cmbImpresoras->itemText(i).toStdString() == remembered.printer_name) cmbImpresoras->setCurrentIndex(i);
  }
  // SetMode takes every number other than 1 to 3 as mode 4, so a stored number outside 1-4 is held
  // back here. Choices can give 0 when no mode button is checked.
  if (remembered.mode >= 1 && remembered.mode <= 4) SetMode(remembered.mode);
  // In an exclusive group Qt ignores unchecking the checked button; of these two calls the one
  // that passes true makes the change and clears the other.
  OptionHorizontal->setChecked(remembered.landscape);
  OptionVertical->setChecked(!remembered.landscape);
  chkCentrar->setChecked(remembered.centre);
  txtZoom->setText(QString::fromStdString(remembered.zoom_text));
  chkUseDouble->setChecked(remembered.use_double);
  txtDesde->setText(QString::fromStdString(RestoredFromText(remembered.from_text, PageCount())));
  txtHasta->setText(QString::fromStdString(RestoredToText(remembered.to_text, PageCount())));
  txtNumeroCopias->setText(QString::fromStdString(remembered.copies_text));
  chkSoloImpares->setChecked(remembered.odd_only);
  chkSoloPares->setChecked(remembered.even_only);
  txtInputPages->setText(QString::fromStdString(remembered.page_ranges));
  return true;
}

// Goes through the click handlers, so a mode set by code enables and clears the same boxes as a
// click.
void frmPrint::SetMode(int mode) {
  switch (mode) {
    case 1: Option1_Click(); break;
    case 2: Option2_Click(); break;
    case 3: Option3_Click(); break;
    default: Option4_Click(); break;
  }
}

// Keeps m_iPrintMode and the four buttons in step: OK switches on the number, while Choices and
// the preview read the buttons. A change from 1 to 3 works in any order, since Qt ignores
// unchecking Option1 and then clears it when Option3 is checked.
void frmPrint::ApplyMode(int mode) {
  m_iPrintMode = mode;
  Option1->setChecked(mode == 1);
  Option2->setChecked(mode == 2);
  Option3->setChecked(mode == 3);
  Option4->setChecked(mode == 4);
  const bool odd_even = mode == 2 || mode == 3;
  // The checks are cleared as well as disabled because OK, Choices and the preview rules read
  // isChecked without asking whether the box is enabled.
  if (!odd_even) {
    chkSoloImpares->setChecked(false);
    chkSoloPares->setChecked(false);
  }
  chkSoloImpares->setEnabled(odd_even);
  chkSoloPares->setEnabled(odd_even);
  txtDesde->setEnabled(mode == 3);
  txtHasta->setEnabled(mode == 3);
  txtInputPages->setEnabled(mode == 4);
  // The preview rules read this value back as their parity, so it has to follow each mode change.
  // A typed list uses "0"; the other modes use first_page_alone.
  if (parts_.settings) parts_.settings->PrintPairParity = mode == 4 ? "0" : parts_.first_page_alone;
}

void frmPrint::Option1_Click() { ApplyMode(1); }
void frmPrint::Option2_Click() { ApplyMode(2); }
void frmPrint::Option3_Click() { ApplyMode(3); }
void frmPrint::Option4_Click() { ApplyMode(4); }

// Takes the texts as they stand, without bounds, so a later dialog gets back what was typed. The
// mode comes from the buttons and is 0 if none is checked.
PrintDialogChoices frmPrint::Choices() const {
  PrintDialogChoices choices;
  choices.printer_name = cmbImpresoras->currentText().toStdString();
  choices.mode = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : Option3->isChecked() ? 3
                                                                  : Option4->isChecked() ? 4 : 0;
  choices.landscape = OptionHorizontal->isChecked();
  choices.centre = chkCentrar->isChecked();
  choices.zoom_text = BoxText(txtZoom);
  choices.use_double = chkUseDouble->isChecked();
  choices.from_text = BoxText(txtDesde);
  choices.to_text = BoxText(txtHasta);
  choices.copies_text = BoxText(txtNumeroCopias);
  choices.odd_only = chkSoloImpares->isChecked();
  choices.even_only = chkSoloPares->isChecked();
  choices.page_ranges = BoxText(txtInputPages);
  return choices;
}

// Returning true discards an event; false lets the box handle it as usual.
bool frmPrint::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box == nullptr) return QDialog::eventFilter(watched, event);
  if (box == txtPagina && event->type() == QEvent::FocusIn) {
    // The counter never keeps the focus.
    if (cmdSig->isEnabled()) cmdSig->setFocus(Qt::OtherFocusReason);
    else cmdVolver->setFocus(Qt::OtherFocusReason);
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter and Esc go on towards keyPressEvent; their control characters would otherwise fail the
    // digit test below.
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
      return QDialog::eventFilter(watched, event);
    const QString text = key->text();
    // Keys without text, such as the arrows, must pass for the cursor to move. Backspace carries a
    // control character, so it is let through by name.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace) return false;
    const bool list_box = box == txtInputPages;
    // One unsuitable character discards the whole key event. A hyphen is accepted in txtInputPages
    // and dropped in txtZoom.
    for (const QChar c : text) {
      const bool allowed = (c >= '0' && c <= '9') || (list_box && (c == ',' || c == '-'));
      if (!allowed) return true;  // discarded
    }
    return false;
  }
  // Switching to another window or opening a popup menu also takes the focus; a half-typed value
  // is left alone in those cases.
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    ValidateBox(box);
  }
  return QDialog::eventFilter(watched, event);
}

// Repairs the box just left and leaves the other one untouched. With 12 pages, a To of 20 becomes
// 12; with To at 5, a From of 9 becomes 5; with From at 5, a To of 3 becomes 5. The typed page
// list has no branch here, as it is checked on OK and on opening the preview.
void frmPrint::ValidateBox(QLineEdit* box) {
  const std::string text = BoxText(box);
  const long long value = BoxValue(text);
  if (box == txtDesde) {
    if (text.empty() || value <= 0) txtDesde->setText("1");
    else if (value > BoxValue(BoxText(txtHasta))) txtDesde->setText(txtHasta->text());
  } else if (box == txtHasta) {
    if (text.empty() || value > PageCount()) txtHasta->setText(QString::number(PageCount()));
    else if (BoxValue(BoxText(txtDesde)) > value) txtHasta->setText(txtDesde->text());
  } else if (box == txtNumeroCopias) {
    if (text.empty() || value == 0) txtNumeroCopias->setText("1");
  } else if (box == txtZoom) {
    if (text.empty() || value == 0) txtZoom->setText("100");
  }
}

// 994 goes to 999 and 995 stays, so the result keeps to three digits.
void frmPrint::cmdZoomMas_Click() {
  const long long value = BoxValue(BoxText(txtZoom));
  if (value < 995) txtZoom->setText(QString::number(value + 5));
}
// 6 goes to 1 and 5 stays, so the button can't reach 0, which would count as 100 on leaving the
// box.
void frmPrint::cmdZoomMenos_Click() {
  const long long value = BoxValue(BoxText(txtZoom));
  if (value > 5) txtZoom->setText(QString::number(value - 5));
}
// Stops at 99, the most the two-digit box can hold.
void frmPrint::cmdMas_Click() {
  const long long value = BoxValue(BoxText(txtNumeroCopias));
  if (value < 99) txtNumeroCopias->setText(QString::number(value + 1));
}
void frmPrint::cmdMenos_Click() {
  const long long value = BoxValue(BoxText(txtNumeroCopias));
  if (value > 1) txtNumeroCopias->setText(QString::number(value - 1));
}

void frmPrint::cmdConfigurar_Click() {
  if (parts_.printers == nullptr) return;
  // The properties dialog opens for the selected printer, and a printer shown by Form_Load has not
  // been selected yet.
  parts_.printers->Select(cmbImpresoras->currentText().toStdString());
  parts_.printers->ShowProperties(this);
}

void frmPrint::cmdTip_Click() {
  frmPrintTip tip(this);
  tip.exec();
  activateWindow();
}

// Mode 1 prints from here after closing the dialog. Modes 2 to 4 store a job and close. An invalid
// page list leaves the dialog open with nothing stored.
void frmPrint::cmdAceptar_Click() {
  if (parts_.printers) parts_.printers->Select(cmbImpresoras->currentText().toStdString());
  // OK reads the raw texts (Enter never validates them), so it bounds them
  // itself: copies 1-99, zoom 1-999, the range within the document.
  const int count = PageCount();
  long long copies = BoxValue(BoxText(txtNumeroCopias));
  copies = copies <= 0 ? 1 : std::min(copies, 99LL);
  long long zoom = BoxValue(BoxText(txtZoom));
  // A zoom of 0 becomes 100, as in ValidateBox, and not the lower bound of 1.
  zoom = zoom <= 0 ? 100 : std::min(zoom, 999LL);
  const bool vertical = OptionVertical->isChecked();
  const bool centre = chkCentrar->isChecked();
  const bool use_double = chkUseDouble->isChecked();
  const bool even_only = chkSoloPares->isChecked();
  const bool odd_only = chkSoloImpares->isChecked();
  PrintPageListItems list;
  if (parts_.pages) list.tag = parts_.pages->Tag();
  int from = 1;
  int to = count;
  switch (m_iPrintMode) {
    case 1: {
      // Saved here, before the dialog closes and printing starts; saved_ then keeps done from
      // saving a second time.
      SavePrintSettings(*parts_.settings, Choices(), parts_.first_page_alone);
      saved_ = true;
      hide();
      // With exec, accept marks the dialog as finished but the caller resumes when this handler
      // returns, so the page has been printed and the outcome reported by then.
      accept();
      if (parts_.printers) {
        QtPrinter printer(parts_.printers->Current());
        const PrintOutcome outcome =
            PrintCurrentPage(printer, parts_.shown_first, parts_.shown_second, parts_.second_shown,
                             static_cast<int>(copies), vertical, centre, static_cast<int>(zoom), use_double,
                             parts_.engine);
        if (parts_.printed_current_page) parts_.printed_current_page(outcome);
      }
      return;
    }
    case 3:
      // With 12 pages, "8" to "3" gives 8 to 8, and "20" to "30" gives 12 to 12. std::max keeps
      // the upper bound of std::clamp from falling below the lower one, which would be undefined
      // behaviour in an empty document.
      from = static_cast<int>(std::clamp<long long>(BoxValue(BoxText(txtDesde)), 1, std::max(count, 1)));
      to = static_cast<int>(std::clamp<long long>(BoxValue(BoxText(txtHasta)), from, std::max(count, from)));
      // Takes effect in an empty document: the clamp gives 1 to 1, and this lowers the end to 0,
      // an empty range.
      if (to > count) to = count;
      // A range hands over the same full page list as mode 2; from and to alone make the
      // difference.
      [[fallthrough]];
    case 2:
      if (parts_.pages) list.items = parts_.pages->Items();
      break;
    case 4: {
      custom_items_ = FillPageRangeList(BoxText(txtInputPages), parts_.pages ? parts_.pages->Items()
                                                                              : std::vector<std::string>{});
      if (custom_items_.empty()) {
        platform::ShowMessageBox(Text("ERROR"), Text("FRMMSGBOX_PAGENOTVALID"), platform::MsgIcon::Information,
                                 platform::MsgButtons::Ok, this);
        return;
      }
      list.items = custom_items_;
      // In this mode from and to count positions in the typed list, not document pages: a list of
      // two pages gives 1 to 2, whichever pages they are.
      to = static_cast<int>(custom_items_.size());
      break;
    }
    default:
      return;
  }
  if (parts_.job)
    StorePrintJob(*parts_.job, std::move(list), from, to, static_cast<int>(copies), vertical, centre,
                  static_cast<int>(zoom), even_only, odd_only, use_double);
  accept();
}

// Calls the base class by name because frmPrint::reject comes back here; a plain reject() would
// recurse without end.
void frmPrint::cmdCancelar_Click() { QDialog::reject(); }

// Both accept and QDialog::reject end in this virtual method, so the choices are remembered
// however the dialog is closed. saved_ limits that to one save.
void frmPrint::done(int result) {
  if (!saved_ && parts_.settings) SavePrintSettings(*parts_.settings, Choices(), parts_.first_page_alone);
  saved_ = true;
  QDialog::done(result);
}

void frmPrint::reject() { cmdCancelar_Click(); }

void frmPrint::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    cmdCancelar_Click();
    return;
  }
  // Swallowed here because QDialog would otherwise look for a default button to press.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();  // Enter has no binding here
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- The position preview ----

PreviewRules frmPrint::CurrentPreviewRules() const {
  // Built afresh from the controls for each use, so opening the preview and turning its pages
  // follow the same boxes.
  PreviewRules rules;
  // Two pages to a sheet need both the box in this dialog and the engine's own double_page_view
  // flag.
  rules.two_page = chkUseDouble->isChecked() && parts_.engine.double_page_view;
  rules.parity = parts_.settings ? parts_.settings->PrintPairParity : "0";
  rules.odd_even = chkSoloImpares->isChecked() || chkSoloPares->isChecked();
  return rules;
}

// The positions in preview_ index this list. For a range it is still the whole document, limited
// by preview_.first and preview_.last; for a typed list it is what cmdVerPosicion_Click last put
// in custom_items_.
std::vector<std::string> frmPrint::PreviewItems() const {
  if (Option4->isChecked()) return custom_items_;
  return parts_.pages ? parts_.pages->Items() : std::vector<std::string>{};
}

// Sets preview_ to the run of pages for the checked mode, lets OpenPreview find the opening
// position and then brings the face to the front. The current page has nothing to turn to, so
// Previous and Next are off for it.
void frmPrint::cmdVerPosicion_Click() {
  const PreviewRules rules = CurrentPreviewRules();
  if (Option1->isChecked()) {
    cmdAnt->setEnabled(false);
    cmdSig->setEnabled(false);
    preview_ = CurrentPageRun(parts_.current_page, PageCount(), rules);
  } else {
    preview_ = PreviewPosition{};
    if (Option2->isChecked()) {
      preview_.last = PageCount();
    } else if (Option3->isChecked()) {
      preview_.first = static_cast<int>(std::clamp<long long>(BoxValue(BoxText(txtDesde)), 1, std::max(PageCount(), 1)));
      preview_.last = static_cast<int>(std::min<long long>(BoxValue(BoxText(txtHasta)), PageCount()));
    } else {
      custom_items_ = FillPageRangeList(BoxText(txtInputPages), parts_.pages ? parts_.pages->Items()
                                                                              : std::vector<std::string>{});
      // Leaves before the face is shown, so the user returns to the settings and can correct the
      // list.
      if (custom_items_.empty()) {
        platform::ShowMessageBox(Text("ERROR"), Text("FRMMSGBOX_PAGENOTVALID"), platform::MsgIcon::Information,
                                 platform::MsgButtons::Ok, this);
        return;
      }
      preview_.last = static_cast<int>(custom_items_.size());
    }
    cmdAnt->setEnabled(true);
    cmdSig->setEnabled(true);
  }
  if (OpenPreview(preview_, rules, chkSoloPares->isChecked())) DrawPrintPreview();
  frmVerPosicion->show();
  frmVerPosicion->raise();
}

// Works in twips down to the final geometry: fits the paper into the frame, loads one or two
// pages, joins them and places the result on the sheet. While m_bPreviewBusy is set, Previous,
// Next and Back do nothing, so each way out has to clear it.
void frmPrint::DrawPrintPreview() {
  m_bPreviewBusy = true;
  txtPagina->setText(QString::fromStdString(PreviewCounter(preview_)));
  double paper_width = 0;
  double paper_height = 0;
  std::unique_ptr<QtPrinter> printer;
  if (parts_.printers) printer = std::make_unique<QtPrinter>(parts_.printers->Current());
  // The orientation is set before the page size is read, so that the size can follow it.
  if (printer) printer->SetOrientation(OptionVertical->isChecked() ? kPrintPortrait : kPrintLandscape);
  if (!printer || !printer->PageSizeTwips(paper_width, paper_height)) {
    Imagen->setPixmap(QPixmap::fromImage(DrawPagePlaceholder(false)));
    m_bPreviewBusy = false;
    return;
  }
  // The sheet, fitted into the frame and centred in it.
  const double mw = 3945;
  const double mh = 5145;
  double sw = paper_width;
  double sh = paper_height;
  // Paper smaller than the frame keeps its size. A4 upright, 11906 by 16838 twips, is about 3.02
  // times too wide and 3.27 times too high; the height decides, and the sheet becomes about 3638
  // by 5145.
  if (sh >= mh || sw >= mw) {
    const float rh = static_cast<float>(sh / mh);
    const float rw = static_cast<float>(sw / mw);
    if (rw >= rh) {
      // The height is worked out first because it needs the old width.
      sh = sh * mw / sw;
      sw = mw;
    } else {
      sw = sw * mh / sh;
      sh = mh;
    }
  }
  const double tpp_x = platform::ScreenTwipsPerPixel(nullptr, true);
  const double tpp_y = platform::ScreenTwipsPerPixel(nullptr, false);
  pctHoja->hide();
  pctHoja->setGeometry(platform::PixelsFromTwips(static_cast<long long>(mw - sw) / 2, tpp_x),
                       platform::PixelsFromTwips(static_cast<long long>(mh - sh) / 2, tpp_y),
                       platform::PixelsFromTwips(static_cast<long long>(sw), tpp_x),
                       platform::PixelsFromTwips(static_cast<long long>(sh), tpp_y));
  // The picture is fitted into the sheet later, so a thumbnail as long as the sheet's longer side
  // has enough pixels.
  const int edge = std::max(pctHoja->width(), pctHoja->height());
  // The pages of the sheet: a lone page as a thumbnail unless the image
  // improvement must work on the whole page.
  const std::vector<std::string> items = PreviewItems();
  const std::string tag = parts_.pages ? parts_.pages->Tag() : std::string();
  // A size above 0 asks for a thumbnail if there is a loader for it; otherwise the whole page is
  // loaded. A position outside the list or a failed load gives the placeholder, so the sheet is
  // drawn in either case.
  auto load = [&](int position, int size, QImage& picture) {
    bool found = false;
    if (position >= 1 && position <= static_cast<int>(items.size())) {
      const std::string& item = items[static_cast<std::size_t>(position - 1)];
      if (size > 0 && parts_.load_thumbnail) found = parts_.load_thumbnail(picture, item, tag, size);
      else if (parts_.engine.load_page) found = parts_.engine.load_page(picture, item, tag);
    }
    if (!found) picture = DrawPagePlaceholder(false);
  };
  QImage first;
  QImage second;
  const bool pair = preview_.second != -1;
  // Size 0 asks for the whole page, and the two pages of a pair are loaded that way too.
  load(preview_.pos, !pair && !parts_.improvement_on ? edge : 0, first);
  if (pair) load(preview_.second, 0, second);
  QImage sheet = ComposeDoublePage(pair, first, second, parts_.engine.arrangement);
  first = QImage();
  second = QImage();
  if (sheet.isNull()) sheet = DrawPagePlaceholder(false);
  // Placement on the miniature, as on the paper.
  const double w = sheet.width() * tpp_x;
  const double h = sheet.height() * tpp_y;
  // A zoom of 0 counts as 1 here, so the picture can't shrink to nothing.
  const double zoom = static_cast<double>(std::max(1LL, BoxValue(BoxText(txtZoom))));
  double iw = w;
  double ih = h;
  // Scales to the sheet's width or height, whichever is exceeded more, and keeps the proportions.
  auto fit = [&](double& fw, double& fh) {
    const float rh = static_cast<float>(fh / sh);
    const float rw = static_cast<float>(fw / sw);
    if (rw >= rh) {
      fh = sw * fh / fw;
      fw = sw;
    } else {
      fw = sh * fw / fh;
      fh = sh;
    }
  };
  // Fits, zooms, then fits again. On a sheet of 3638 by 5145, a picture of 7276 by 5145 first
  // becomes 3638 by 2572.5. Zoom 50 then gives 1819 by 1286.25, while zoom 200 is brought back to
  // 3638 by 2572.5. Above 100 the zoom therefore enlarges just the pictures that leave room on the
  // sheet.
  if (static_cast<float>(ih) > static_cast<float>(sh) || static_cast<float>(iw) > static_cast<float>(sw)) fit(iw, ih);
  iw = iw * zoom / 100;
  ih = ih * zoom / 100;
  if (static_cast<float>(ih) > static_cast<float>(sh) || static_cast<float>(iw) > static_cast<float>(sw)) fit(iw, ih);
  Imagen->hide();
  // Never negative, since the picture was fitted to the sheet above; without centring it goes to
  // the top left corner.
  const int left = chkCentrar->isChecked() ? static_cast<int>(std::llround(sw - iw) / 2) : 0;
  const int top = chkCentrar->isChecked() ? static_cast<int>(std::llround(sh - ih) / 2) : 0;
  Imagen->setGeometry(platform::PixelsFromTwips(left, tpp_x), platform::PixelsFromTwips(top, tpp_y),
                      std::max(1, platform::PixelsFromTwips(static_cast<long long>(iw), tpp_x)),
                      std::max(1, platform::PixelsFromTwips(static_cast<long long>(ih), tpp_y)));
  // iw and ih already carry the proportions, so the picture can fill the rounded pixel size
  // exactly.
  preview_picture_ = sheet.scaled(Imagen->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Imagen->setPixmap(QPixmap::fromImage(preview_picture_));
  pctHoja->show();
  Imagen->show();
  m_bPreviewBusy = false;
}

void frmPrint::cmdSig_Click() {
  if (m_bPreviewBusy) return;
  // PreviewNext works on preview_ itself; the sheet is redrawn when it returns true.
  if (PreviewNext(preview_, CurrentPreviewRules())) DrawPrintPreview();
}

void frmPrint::cmdAnt_Click() {
  if (m_bPreviewBusy) return;
  if (PreviewPrevious(preview_, CurrentPreviewRules())) DrawPrintPreview();
}

void frmPrint::cmdVolver_Click() {
  if (!m_bPreviewBusy) frmVerPosicion->hide();
}

}  // namespace folivant
