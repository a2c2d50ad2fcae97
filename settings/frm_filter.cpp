/*
 * Edits the image filter settings and the palette, and shows their effect on the open page while
 * the dialog is up. Form_Load takes a copy of the opening state and fills the controls with
 * m_bFormReady false, so that their signals apply nothing. Afterwards the level, bar and palette
 * signals reach cmdApply_Click through AutoApply; it compares the controls with the store and the
 * host, writes what they show and has the host redraw. OK applies once more and passes the lines
 * to ChangeLine, while Cancel first puts the saved copy back. Once something has been applied, Esc
 * no longer closes the window, so one of those two buttons must settle the changes.
 */
#include "settings/frm_filter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

#include "app/last_page_memory.h"
#include "app/value_helpers.h"
#include "platform/form_controls.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// The two document kinds this dialog tells apart; other values of DocumentKind() count as an open
// document that is not a container.
constexpr int kDocumentNone = -1;
constexpr int kDocumentContainer = 2;
constexpr int kLevels = 4;
constexpr int kBarMiddle = 5;
constexpr int kBarMost = 10;
// Combo1's indexes 0 to 2 are the palette modes themselves, so the order of its items must match
// the modes of FilterDialogHost.
constexpr int kPalettes = 3;

// A config line holding a whole number from 0 to `highest`, with the text to use when it holds
// anything else.
struct LineRange {
  int line, highest;
  const char* fallback;
};
// Saturation falls back to 6, not to the bar's middle, so an invalid line shows as "+1", while
// brightness falls back to 5 and shows " 0".
constexpr LineRange kRanges[] = {
    {CfgNormaliseLevel, 3, "2"}, {CfgContrastLevel, 3, "1"}, {CfgSmoothLevel, 3, "0"},
    {CfgBrightness, 10, "5"},    {CfgSaturation, 10, "6"},
};

// For the lines of kRanges the result lies within the line's range, because ShownFilterLine has
// already replaced unusable text; Form_Load relies on this to pick a radio button.
int ShownNumber(int line, const std::string& text) {
  return ParseLong(ShownFilterLine(line, text)).value_or(0);
}

}  // namespace

// A valid number is printed again from its parsed value, which gives it one plain form. For
// example, "9" on the contrast line exceeds 3 and becomes "1", while "9" on the brightness line
// stays. A line that is not listed in kRanges comes back unchanged.
std::string ShownFilterLine(int line, const std::string& text) {
  if (line == CfgImproveOnlyComics) return text == "1" ? "1" : "0";
  for (const LineRange& range : kRanges) {
    if (range.line != line) continue;
    const std::optional<std::int32_t> value = ParseLong(text);
    if (!value || *value < 0 || *value > range.highest) return range.fallback;
    return std::to_string(*value);
  }
  return text;
}

// Only the plus sign is added by hand, since QString::number writes the minus itself: 8 gives "+3"
// and 2 gives "-3".
QString FilterValueLabel(int value) {
  const int shown = value - kBarMiddle;
  if (shown == 0) return " 0";
  return (shown > 0 ? "+" : "") + QString::number(shown);
}

// Positions and sizes are in twips, relative to each control's parent. Signals are connected
// before Form_Load sets the controls, which is harmless only because m_bFormReady is still false
// then.
frmFilter::frmFilter(ConfigStore& store, FilterDialogHost& host, QWidget* owner)
    : QDialog(owner), store_(store), host_(host), owner_(owner) {
  setObjectName("frmFilter");
  SetFixedDialogFrame(*this);
  SetFixedTwipsSize(this, 5940, 4935);
  QWidget* top = MakeControl<QWidget>(this, "Frame1", 105, 0, 5715, 2250);
  const int head_lefts[kLevels] = {2415, 3255, 4080, 4920};
  for (int i = 0; i < kLevels; ++i) {
    // Each head is centred over its column, wider than the column where the
    // frame leaves room, for the longer translations.
    const int centre = head_lefts[i] + 705 / 2;
    // For the last column the centre is 4920 + 352 = 5272, which leaves 2 * 443 = 886, so the head
    // ends exactly at the frame's right edge, 5715. The other columns get the full 1000.
    const int width = std::min(1000, 2 * (5715 - centre));
    Label2[i] = MakeControl<QLabel>(top, QStringLiteral("Label2(%1)").arg(i).toUtf8().constData(),
                                    centre - width / 2, 165, width, 240);
    Label2[i]->setAlignment(Qt::AlignCenter);
  }
  const int row_tops[3] = {480, 840, 1200};
  std::array<QRadioButton*, 4>* option_rows[3] = {&Option1, &Option2, &Option3};
  const char* option_names[3] = {"Option1", "Option2", "Option3"};
  for (int row = 0; row < 3; ++row) {
    Label1[row] = MakeControl<QLabel>(top, QStringLiteral("Label1(%1)").arg(row).toUtf8().constData(), 120,
                                      row_tops[row], 2200, 300);
    // The strip is a child of the dialog but the row's label is a child of Frame1. The same
    // row_tops lines both up because Frame1 starts at top 0; moving the frame down would need an
    // offset here.
    QWidget* strip = MakeControl<QWidget>(this, QStringLiteral("Picture%1").arg(row + 1).toUtf8().constData(), 2820,
                                          row_tops[row], 3000, 300);
    rows_[row] = new QButtonGroup(this);
    for (int i = 0; i < kLevels; ++i) {
      QRadioButton* button = MakeControl<QRadioButton>(
          strip, QStringLiteral("%1(%2)").arg(option_names[row]).arg(i).toUtf8().constData(), 840 * i, 0, 400, 300);
      (*option_rows[row])[i] = button;
      // The button's id is its level, so checkedId() gives the number for the config line and
      // button(level) finds the button to check.
      rows_[row]->addButton(button, i);
    }
    // Setting a button from code runs its click as the reader's does.
    connect(rows_[row], &QButtonGroup::idToggled, this, [this](int, bool checked) {
      // A change of choice signals twice, once for the button going off and once for the one going
      // on; reacting to the second alone applies once.
      if (checked) AutoApply();
    });
  }
  Label1[4] = MakeControl<QLabel>(top, "Label1(4)", 120, 1560, 2100, 300);
  Label1[5] = MakeControl<QLabel>(top, "Label1(5)", 2280, 1560, 345, 300);
  Label1[6] = MakeControl<QLabel>(top, "Label1(6)", 120, 1920, 2100, 300);
  Label1[7] = MakeControl<QLabel>(top, "Label1(7)", 2280, 1920, 345, 300);
  Label1[5]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label1[7]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  HScrollBrightness = MakeControl<QScrollBar>(top, "HScrollBrightness", 2690, 1560, 2775, 255);
  HScrollSaturation = MakeControl<QScrollBar>(top, "HScrollSaturation", 2685, 1920, 2775, 255);
  for (QScrollBar* bar : {HScrollBrightness, HScrollSaturation}) {
    bar->setOrientation(Qt::Horizontal);
    bar->setRange(0, kBarMost);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    QLabel* label = bar == HScrollBrightness ? Label1[5] : Label1[7];
    // While the thumb is dragged only the label follows; a change applies.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar, label](int value) {
      label->setText(FilterValueLabel(value));
      if (!bar->isSliderDown()) AutoApply();
    });
    // valueChanged applies nothing during a drag, so the release has to do it, once for the final
    // position.
    connect(bar, &QScrollBar::sliderReleased, this, [this] { AutoApply(); });
  }
  QWidget* palette_group = MakeControl<QWidget>(this, "Frame2", 105, 2230, 5715, 500);
  Label1[3] = MakeControl<QLabel>(palette_group, "Label1(3)", 120, 120, 2400, 300);
  Combo1 = MakeControl<QComboBox>(palette_group, "Combo1", 2640, 90, 2925, 315);
  // Adding the first item in Uploadlanguage already moves the index from -1 to 0; m_bFormReady
  // keeps that from applying a palette.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { AutoApply(); });
  QWidget* comics_group = MakeControl<QWidget>(this, "Frame3", 105, 2800, 5715, 500);
  // Ticking this box applies nothing by itself. Its state is read the next time cmdApply_Click
  // runs, at the latest when OK is pressed.
  chkOnlyCb = MakeControl<QCheckBox>(comics_group, "chkOnlyCb", 120, 120, 5400, 300);
  lblRecom1 = MakeControl<QLabel>(this, "lblRecom1", 150, 3450, 5640, 285);
  lblRecom2 = MakeControl<QLabel>(this, "lblRecom2", 150, 3735, 5640, 285);
  chkAutoApply = MakeControl<QCheckBox>(this, "chkAutoApply", 150, 4160, 5640, 255);
  connect(chkAutoApply, &QCheckBox::toggled, this, &frmFilter::chkAutoApply_Click);
  cmdApply = MakeDialogButton(this, "cmdApply");
  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  PlaceControl(cmdApply, 120, 4440, 1140, 340);
  PlaceControl(cmdAceptar, 3300, 4440, 1140, 340);
  PlaceControl(cmdCancelar, 4680, 4440, 1140, 340);
  connect(cmdApply, &QPushButton::clicked, this, &frmFilter::cmdApply_Click);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmFilter::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmFilter::cmdCancelar_Click);
  // The window is not among its own children; keys sent to it directly arrive in keyPressEvent,
  // which treats Esc the same way.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  RegisterLoadedWindow(this);
  Form_Load();
}

frmFilter::~frmFilter() { UnregisterLoadedWindow(this); }

// The order matters: Uploadlanguage fills the palette list before an index is chosen, and the
// saved copy is taken before any control could change the store. m_bFormReady turns true last.
void frmFilter::Form_Load() {
  m_bFormReady = false;
  Uploadlanguage();
  m_bFilterApplied = false;
  saved_improvement_ = host_.ImprovementOn();
  // The raw texts are kept, not the values shown for them, so that Cancel can tell whether a line
  // was really changed.
  for (std::size_t i = 0; i < kFilterLines.size(); ++i) saved_lines_[i] = store_.Line(kFilterLines[i]);
  const int palette = host_.PaletteMode();
  // A mode outside 0 to 2 has no item in the list and is treated as 0.
  saved_palette_ = palette >= 0 && palette < kPalettes ? palette : 0;
  FollowOwnerAlwaysOnTop(*this, owner_);

  for (int row = 0; row < 3; ++row) rows_[row]->button(ShownNumber(kFilterLines[row], saved_lines_[row]))->setChecked(true);
  HScrollBrightness->setValue(ShownNumber(CfgBrightness, saved_lines_[3]));
  HScrollSaturation->setValue(ShownNumber(CfgSaturation, saved_lines_[4]));
  // Any text other than exactly "0" ticks the box, an empty one included.
  chkAutoApply->setChecked(store_.Line(CfgFilterAutoApply) != "0");

  const int kind = host_.DocumentKind();
  const bool comic = kind == kDocumentContainer && HasComicExtension(host_.ContainerPath());
  const bool box_applies = comic || kind == kDocumentNone;
  chkOnlyCb->setEnabled(box_applies);
  chkOnlyCb->setChecked(box_applies && store_.Line(CfgImproveOnlyComics) == "1");

  // Set directly because a bar signals only real changes: a stored 0 equals the bar's starting
  // value and would leave the label without its "-5".
  Label1[5]->setText(FilterValueLabel(HScrollBrightness->value()));
  Label1[7]->setText(FilterValueLabel(HScrollSaturation->value()));
  Combo1->setCurrentIndex(saved_palette_);
  if (kind == kDocumentNone) {
    cmdApply->setEnabled(false);
    chkAutoApply->setEnabled(false);
  }
  // With auto-apply on, each change applies itself, so the button has nothing to do.
  if (chkAutoApply->isChecked()) cmdApply->setEnabled(false);
  m_bFormReady = true;
}

void frmFilter::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM1_MENU_NORMCOLOR"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  const char* row_keys[] = {"FRM1_MENU_FILTERNORM", "FRM1_MENU_FILTERCONTRAST", "FRM1_MENU_FILTERSMOOTH",
                            "FRM1_MENU_FILTERCOLOURS"};
  // Indexes 0 to 2 are the level rows and 3 is the palette's caption. Labels 5 and 7 get no text
  // here, since they show the bars' numbers.
  for (int i = 0; i < 4; ++i) Label1[i]->setText(CatalogueText(row_keys[i]));
  Label1[4]->setText(CatalogueText("FRM1_MENU_BRIGHTNESS"));
  Label1[6]->setText(CatalogueText("FRM1_MENU_SATURATION"));
  const char* head_keys[] = {"FRM1_MENU_FILTERNO", "FRM1_MENU_FILTERLOW", "FRM1_MENU_FILTERMED",
                             "FRM1_MENU_FILTERHIGH"};
  for (int i = 0; i < kLevels; ++i) Label2[i]->setText(CatalogueText(head_keys[i]));
  lblRecom1->setText(CatalogueText("FRM1_MENU_FILTERRECOM1"));
  lblRecom2->setText(CatalogueText("FRM1_MENU_FILTERRECOM2"));
  cmdApply->setText(CatalogueText("FRM1_MENU_FILTERAPPLY"));
  chkAutoApply->setText(CatalogueText("FRM1_MENU_AUTOAPPLY"));
  // The palette items, re-texted in place on a language switch so the list
  // keeps three items and its choice.
  const QString palettes[kPalettes] = {CatalogueText("FRM1_MENU_FILTERAPPLYRGB"),
                                       CatalogueText("FRM1_MENU_FILTERAPPLYGREYSCALE"),
                                       CatalogueText("FRM1_MENU_FILTERAPPLYBLACKWHITE")};
  for (int i = 0; i < kPalettes; ++i) {
    // The list is empty on the first call, so the items are added then. Later calls change only
    // the texts, which leaves the current index alone and triggers no apply.
    if (Combo1->count() > i) {
      Combo1->setItemText(i, palettes[i]);
    } else {
      Combo1->addItem(palettes[i]);
    }
  }
  chkOnlyCb->setText(CatalogueText("APPLYFILTERONLYCBFILES"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

std::array<std::string, 6> frmFilter::ReadFilterControls() const {
  std::array<std::string, 6> texts;
  // checkedId() is -1 when no button of the row is checked; that is read as level 0.
  for (int row = 0; row < 3; ++row) texts[row] = std::to_string(std::max(0, rows_[row]->checkedId()));
  texts[3] = std::to_string(HScrollBrightness->value());
  texts[4] = std::to_string(HScrollSaturation->value());
  texts[5] = chkOnlyCb->isChecked() ? "1" : "0";
  return texts;
}

void frmFilter::AutoApply() {
  if (m_bFormReady && chkAutoApply->isChecked()) cmdApply_Click();
}

// With auto-apply ticked the whole window is disabled, so no control can start another apply
// during the redraw. That branch leaves cmdApply alone, because it must stay disabled as long as
// the box is ticked.
void frmFilter::Busy(bool busy) {
  cmdAceptar->setEnabled(!busy);
  cmdCancelar->setEnabled(!busy);
  if (chkAutoApply->isChecked()) {
    setEnabled(!busy);
  } else {
    cmdApply->setEnabled(!busy);
  }
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// Switching the improvement already shows the page again, so the reload is done only when the
// state stays. The host's work may end with this dialog destroyed; the guarded pointer keeps
// Busy(false) from touching it then.
void frmFilter::Redraw(bool toggle_improvement) {
  QPointer<frmFilter> self(this);
  Busy(true);
  if (toggle_improvement) {
    host_.ToggleImprovement();
  } else if (host_.DocumentKind() != kDocumentNone) {
    host_.ReloadCurrentPage();
  }
  if (self) Busy(false);
}

void frmFilter::cmdApply_Click() {
  if (!m_bFormReady) return;
  const std::array<std::string, 6> texts = ReadFilterControls();
  const int palette = std::max(0, Combo1->currentIndex());
  // An improvement that is off counts as a difference, so Apply switches it on even when no
  // setting was changed.
  bool same = palette == host_.PaletteMode() && host_.ImprovementOn();
  // Texts are compared, not numbers: a contrast line holding "9" is shown as 1, so it differs and
  // is rewritten as "1".
  for (std::size_t i = 0; i < kFilterLines.size() && same; ++i) same = texts[i] == store_.Line(kFilterLines[i]);
  if (same) return;
  // Set only past the comparison: an Apply that changes nothing leaves Esc usable.
  m_bFilterApplied = true;
  // OK and Cancel mark the lines; until then they only feed the page view.
  for (std::size_t i = 0; i < kFilterLines.size(); ++i) store_.ConfigLines[kFilterLines[i]] = texts[i];
  // Lines and palette are in place before the redraw, which is to show the page under the new
  // settings.
  host_.SetPaletteMode(palette);
  Redraw(!host_.ImprovementOn());
}

// Stored at once and not part of kFilterLines, so Cancel does not take it back. Ticking the box
// also applies whatever was changed while it was off.
void frmFilter::chkAutoApply_Click() {
  if (!m_bFormReady) return;
  const bool ticked = chkAutoApply->isChecked();
  cmdApply->setEnabled(!ticked);
  store_.ChangeLine(CfgFilterAutoApply, ticked ? "1" : "0");
  if (ticked) cmdApply_Click();
}

// Applies first, so changes made without auto-apply are not lost and the lines stored below are
// those of the controls.
void frmFilter::cmdAceptar_Click() {
  cmdApply_Click();
  // Every line reaches the file; a line that held no valid value is stored
  // as the value the dialog showed for it.
  for (const int line : kFilterLines) store_.ChangeLine(line, ShownFilterLine(line, store_.Line(line)));
  Close(true);
}

// Redraws only when something differs from the opening state. If the improvement was off at the
// opening and Apply turned it on, the states differ and Redraw switches it off again; if it was on
// all along, the page is just reloaded with the old lines.
void frmFilter::cmdCancelar_Click() {
  bool differs = host_.PaletteMode() != saved_palette_ || host_.ImprovementOn() != saved_improvement_;
  for (std::size_t i = 0; i < kFilterLines.size() && !differs; ++i) {
    differs = store_.Line(kFilterLines[i]) != saved_lines_[i];
  }
  if (differs) {
    for (std::size_t i = 0; i < kFilterLines.size(); ++i) store_.ConfigLines[kFilterLines[i]] = saved_lines_[i];
    host_.SetPaletteMode(saved_palette_);
    Redraw(host_.ImprovementOn() != saved_improvement_);
  }
  // Runs even when nothing differed. Apply and the restore above write ConfigLines directly, so
  // the lines still have to go through ChangeLine.
  for (const int line : kFilterLines) store_.ChangeLine(line, ShownFilterLine(line, store_.Line(line)));
  Close(false);
}

// closing_ is set first, and the base class's reject() is called by name: the override below does
// nothing once closing_ is true, so calling it would leave the window open.
void frmFilter::Close(bool accepted) {
  closing_ = true;
  if (accepted) {
    accept();
  } else {
    QDialog::reject();
  }
}

// Also reached when Qt closes the dialog, since QDialog's close event calls reject(). After an
// apply the request is ignored until OK or Cancel is used.
void frmFilter::reject() {
  // The window has no close box; Esc comes through the key handler.
  if (!closing_ && !m_bFilterApplied) Close(false);
}

// Esc is used up even when it is refused; passed on, it would reach further key handlers,
// QDialog's among them.
bool frmFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      // Esc leaves without writing while nothing has been applied.
      if (!m_bFilterApplied) Close(false);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmFilter::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (!m_bFilterApplied) Close(false);
    return;
  }
  // Swallowed so that QDialog does not press a default button in answer to Enter.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

// The dialog keeps references to `store` and `host`, so both must outlive the call. If the owner
// destroys the dialog during exec(), the pointer is null and the delete does nothing.
void ShowFilterDialog(QWidget& owner, ConfigStore& store, FilterDialogHost& host) {
  QPointer<frmFilter> dialog = new frmFilter(store, host, &owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
