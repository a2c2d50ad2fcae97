/*
 * Runs a style dialog whose changes go straight into the configuration lines in memory and are
 * then shown by the host. Form_Load first copies the seven lines it may alter; after that the
 * handlers for the style list, the colour buttons, the automatic background box and the font panel
 * each write their line and call UpdateCustomizedConf. OK passes the current lines to ChangeLine,
 * Cancel passes the saved copies. While the font panel is open the same two buttons only accept or
 * drop the font and return to the colours. The order inside Form_Load matters, because giving a
 * control its value can run its handler.
 */
#include "settings/frm_main_screen_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "app/colour_functions.h"
#include "app/value_helpers.h"
#include "platform/colour_dialog.h"
#include "settings/control_colours.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "settings/style_colours.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// The system colours the Default style's buttons show.
constexpr std::uint32_t kSystemMenu = 0x80000004u;
// These are references to system colours, not RGB values, which is why Command1_Click translates a
// button's colour before handing it to the picker.
constexpr std::uint32_t kSystemWindowText = 0x80000008u;
constexpr std::uint32_t kSystemButtonFace = 0x8000000Fu;

// The lines the dialog keeps for Cancel, in this order.
constexpr std::array<int, 7> kSavedLines = {CfgBackColour,          CfgAutoBackColour,      CfgInterfaceStyle,
                                            CfgCustomMenuColour,    CfgCustomControlColour, CfgCustomTextColour,
                                            CfgCustomFontName};

// The colour button of each colour line (Command1 index -> line).
int ColourLineOf(int index) {
  // Index 4, the font button, has no colour line; Command1_Click deals with it before asking, and
  // -1 makes it ignore any other index.
  switch (index) {
    case 0: return CfgCustomMenuColour;
    case 1: return CfgCustomControlColour;
    case 2: return CfgBackColour;
    case 3: return CfgCustomTextColour;
    default: return -1;
  }
}

// The order counts: Default is entry 0 of the list, so these take 1 to 5 and Customize follows as
// 6, and the list position is what gets stored as the style number.
constexpr const char* kFixedStyleNames[] = {"Bat", "Spider", "Hulky", "Pinky", "Sky"};

constexpr char kLowerSample[] = "abcdefghijklmnopqrstuvwyz";
constexpr char kUpperSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

QString ArrayName(const char* name, int index) { return QStringLiteral("%1(%2)").arg(name).arg(index); }

// Colours are stored as signed decimal numbers, so one with the top bit set comes out negative:
// 0x8000000F is written as -2147483633.
std::string ColourText(std::uint32_t colour) { return std::to_string(static_cast<std::int32_t>(colour)); }

}  // namespace

std::string FontButtonCaption(const std::string& name) {
  // Counted in characters, not bytes.
  const QString text = QString::fromStdString(name);
  // Ten characters and three dots make 13 again, so no caption exceeds that length. "Times New
  // Roman" has 15 and becomes "Times New ...".
  if (text.size() <= 13) return name;
  return (text.left(10) + QStringLiteral("...")).toStdString();
}

frmMainScreenStyle::frmMainScreenStyle(ScreenStyleHost& host, ConfigStore& store, QWidget* owner)
    : QDialog(owner), host_(host), store_(store) {
  setObjectName("frmMainScreenStyle");
  SetFixedDialogFrame(*this);

  Combo1 = new QComboBox(this);
  Combo1->setObjectName("Combo1");
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(16, 16);
  // Scales the style's icon to the 16 by 16 label, whatever size the picture has.
  Image1->setScaledContents(true);
  auto* top = new QHBoxLayout;
  top->addWidget(Combo1, 1);
  top->addWidget(Image1);

  // The dialog is only the first parent of these; the frames below take them over, each label with
  // its button.
  for (int i = 0; i < 5; ++i) {
    Label1[i] = new QLabel(this);
    Label1[i]->setObjectName(ArrayName("Label1", i));
    Command1[i] = MakeDialogButton(this, "Command1");
    Command1[i]->setObjectName(ArrayName("Command1", i));
    Command1[i]->setFixedWidth(113);
    // A flat button normally leaves its background unpainted; filling it makes the button work as
    // a colour swatch.
    Command1[i]->setAutoFillBackground(true);
    Command1[i]->setFlat(true);
  }

  // The custom style's settings.
  Frame1 = new QFrame(this);
  Frame1->setObjectName("Frame1");
  Frame1->setFrameShape(QFrame::StyledPanel);
  auto* custom = new QGridLayout(Frame1);
  int row = 0;
  // Index 2 is left out because the page background can be set under every style, while Frame1 is
  // enabled for the custom one only. The gap is why `row` is counted separately: index 3 sits in
  // row 2.
  for (int i : {0, 1, 3, 4}) {
    Label1[i]->setParent(Frame1);
    Command1[i]->setParent(Frame1);
    custom->addWidget(Label1[i], row, 0);
    custom->addWidget(Command1[i], row, 1);
    ++row;
  }

  // The background settings, never disabled.
  frmBackColour = new QFrame(this);
  frmBackColour->setObjectName("frmBackColour");
  frmBackColour->setFrameShape(QFrame::StyledPanel);
  Label1[2]->setParent(frmBackColour);
  Command1[2]->setParent(frmBackColour);
  Label2 = new QLabel(frmBackColour);
  Label2->setObjectName("Label2");
  chkColorAuto = new QCheckBox(frmBackColour);
  chkColorAuto->setObjectName("chkColorAuto");
  chkColorAuto->setLayoutDirection(Qt::RightToLeft);  // its box on the right
  auto* back = new QGridLayout(frmBackColour);
  back->addWidget(Label1[2], 0, 0);
  back->addWidget(Command1[2], 0, 1);
  back->addWidget(Label2, 1, 0);
  back->addWidget(chkColorAuto, 1, 1);

  settings_ = new QWidget(this);
  settings_->setObjectName("StyleSettings");
  auto* settings_column = new QVBoxLayout(settings_);
  settings_column->setContentsMargins(0, 0, 0, 0);
  settings_column->addWidget(Frame1);
  settings_column->addWidget(frmBackColour);

  // The font panel, shown in place of the colour settings.
  frmFont = new QFrame(this);
  frmFont->setObjectName("frmFont");
  frmFont->setFrameShape(QFrame::StyledPanel);
  ListFont = new QListWidget(frmFont);
  ListFont->setObjectName("ListFont");
  // Items move into order as they are added, so a row number says nothing about insertion order;
  // ShowFont therefore looks for the current font by its text once the list is full.
  ListFont->setSortingEnabled(true);
  lblFont = new QLabel(QString::fromLatin1(kLowerSample), frmFont);
  lblFont->setObjectName("lblFont");
  lblFont->setAlignment(Qt::AlignCenter);
  lblFont2 = new QLabel(QString::fromLatin1(kUpperSample), frmFont);
  lblFont2->setObjectName("lblFont2");
  lblFont2->setAlignment(Qt::AlignCenter);
  auto* font_column = new QVBoxLayout(frmFont);
  font_column->addWidget(ListFont, 1);
  font_column->addWidget(lblFont);
  font_column->addWidget(lblFont2);
  frmFont->hide();

  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdAceptar);
  buttons->addWidget(cmdCancelar);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(settings_);
  layout->addWidget(frmFont);
  layout->addLayout(buttons);
  // Lets the window take a new size when the font panel and the colour settings change places.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  frmFont->setMinimumHeight(200);

  for (int i = 0; i < 5; ++i) {
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  }
  // Connected before Form_Load so that ticking the box there reaches the handler.
  connect(chkColorAuto, &QCheckBox::toggled, this, &frmMainScreenStyle::chkColorAuto_Click);
  connect(ListFont, &QListWidget::currentRowChanged, this, &frmMainScreenStyle::ListFont_Click);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmMainScreenStyle::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmMainScreenStyle::cmdCancelar_Click);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);

  RegisterLoadedWindow(this);
  Form_Load(owner);
}

frmMainScreenStyle::~frmMainScreenStyle() { UnregisterLoadedWindow(this); }

void frmMainScreenStyle::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRM1_MENU_CUSTOM"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  try {
    if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
  } catch (const std::exception&) {
    // The fonts are a nicety: the dialog works without them.
  }
}

void frmMainScreenStyle::Form_Load(QWidget* owner) {
  // Stays false until Combo1_Click has run once, which tells showing the stored style apart from a
  // choice by the reader.
  StyleShownOnce = false;
  // Default and Customize each remember a background of their own. The custom one starts from the
  // stored colour whatever the style is, the default one only if Default is the stored style, and
  // from 0 otherwise.
  CustomStyleBackColour = ColourLineValue(Line(CfgBackColour));
  DefaultStyleBackColour = Line(CfgInterfaceStyle) == "0" ? CustomStyleBackColour : 0;

  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner);

  Combo1->addItem(CatalogueText("FRM1_MENU_CUSTOMDEFAULT"));
  for (const char* name : kFixedStyleNames) Combo1->addItem(QString::fromLatin1(name));
  Combo1->addItem(CatalogueText("FRMMAIN_CUSTOMSHORTKEYS2"));
  // No entry until the load selects the stored style.
  Combo1->setCurrentIndex(-1);
  static constexpr const char* kLabelKeys[] = {"FRMMAIN_CUSTOMCOLOUR0", "FRMMAIN_CUSTOMCOLOUR1", "FRMMAIN_CUSTOMCOLOUR2",
                                               "FRMMAIN_CUSTOMCOLOUR3", "FRMMAIN_CUSTOMCOLOUR4"};
  for (int i = 0; i < 5; ++i) Label1[i]->setText(CatalogueText(kLabelKeys[i]));
  Label2->setText(CatalogueText("FRMMAIN_CUSTOMCOLOUR2") + " " + CatalogueText("FRM1_MENU_LUPAZ1"));

  // The copy must precede the controls' values: ticking the box rewrites CfgAutoBackColour, and
  // selecting a style rewrites CfgInterfaceStyle and possibly CfgBackColour. Taken later, Cancel
  // would restore values already changed.
  for (std::size_t i = 0; i < kSavedLines.size(); ++i) SavedStyleSettings[i] = Line(kSavedLines[i]);

  // Ticking runs the box's handler, as a click does.
  chkColorAuto->setChecked(Line(CfgAutoBackColour) != "0");

  // Connected only after the list is filled and cleared. Adding the first entry to an empty combo
  // box selects it, and the handler would then store style 0 over the reader's own.
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) Combo1_Click(index);
  });
  // A line that names no style leaves the list without an entry.
  const std::optional<std::int32_t> style = ParseLong(Line(CfgInterfaceStyle));
  // The list stands at -1 here, so any valid style is a change and runs Combo1_Click, which
  // colours the buttons.
  if (style && IsInterfaceStyle(*style)) Combo1->setCurrentIndex(*style);
}

// Goes by the stored line, not the list, so Cancel can restore the lines and get the old style
// from here. Text that isn't a known style counts as Default.
int frmMainScreenStyle::CurrentStyle() const {
  const std::optional<std::int32_t> style = ParseLong(Line(CfgInterfaceStyle));
  return style && IsInterfaceStyle(*style) ? *style : kDefaultStyle;
}

// Changes the line in memory without ChangeLine; marking it for writing is left to OK and Cancel.
void frmMainScreenStyle::SetLine(int line, std::uint32_t colour) { store_.ConfigLines[line] = ColourText(colour); }

void frmMainScreenStyle::Combo1_Click(int index) {
  store_.ConfigLines[CfgInterfaceStyle] = std::to_string(index);
  // Brings back the background last picked under the style being entered: a red chosen under
  // Customize returns after a detour through Bat. It is stored before the host update and the
  // button colours below, which read the line.
  if (index == kCustomStyle) SetLine(CfgBackColour, CustomStyleBackColour);
  if (index == kDefaultStyle) SetLine(CfgBackColour, DefaultStyleBackColour);

  // The first run only displays the stored style, so the main window isn't touched. On later runs
  // `true` gives the page the background of the newly chosen style.
  if (StyleShownOnce) host_.UpdateCustomizedConf(index, true);

  frmResources* resources = LoadedResources();
  // Built after the writes above and the host's update, so the buttons show the lines as they
  // stand now.
  const CustomStyleColours custom = CustomStyleColoursOf(store_.ConfigLines);
  // The button's present font is the fallback when no resources window is loaded or the style has
  // no font holder.
  QFont font = Command1[4]->font();
  if (index != kDefaultStyle) {
    // Only the five fixed styles have an icon; for Customize the label is emptied.
    PictureBox* icon = resources != nullptr && index != kCustomStyle ? resources->GetpctIcon(index) : nullptr;
    Image1->setPixmap(icon != nullptr ? QPixmap::fromImage(icon->Picture()) : QPixmap());
    SetBackColor(*Command1[0], StyleColour(index, kStyleMenuBack, custom));
    SetBackColor(*Command1[1], StyleColour(index, kStyleControlBack, custom));
    // On the first run the stored background is shown, since the reader may have picked one other
    // than the style's own. Later runs show the style's colour, matching the update just sent to
    // the host.
    SetBackColor(*Command1[2], StyleShownOnce ? StyleColour(index, kStylePageBack, custom)
                                              : ColourLineValue(Line(CfgBackColour)));
    SetBackColor(*Command1[3], StyleColour(index, kStyleText, custom));
    if (resources != nullptr) {
      if (PictureBox* holder = resources->GetLblFont(index)) font = holder->font();
    }
  } else {
    Image1->setPixmap(QPixmap());
    SetBackColor(*Command1[0], kSystemMenu);
    SetBackColor(*Command1[1], kSystemButtonFace);
    SetBackColor(*Command1[2], ColourLineValue(Line(CfgBackColour)));
    SetBackColor(*Command1[3], kSystemWindowText);
    if (resources != nullptr) font = resources->lblFont().font();
  }
  // The button is its own sample: its caption is the font's name, drawn in that font.
  Command1[4]->setFont(font);
  Command1[4]->setText(QString::fromStdString(FontButtonCaption(font.family().toStdString())));

  // Only the custom style's own settings follow the style; the background
  // is always there.
  Frame1->setEnabled(index == kCustomStyle);
  StyleShownOnce = true;
}

// A picked colour goes to its line, then to the button, then to the main window. Index 4 opens the
// font panel instead.
void frmMainScreenStyle::Command1_Click(int index) {
  if (index == 4) {
    ShowFont();
    return;
  }
  const int line = ColourLineOf(index);
  if (line < 0) return;
  // The picker belongs to the main window, whoever asks.
  const std::optional<std::uint32_t> chosen =
      platform::PickColour(TranslateOleColour(GetBackColor(*Command1[index])), parentWidget());
  // Leaving the picker without a choice changes neither line, button nor main window.
  if (!chosen) return;
  SetLine(line, *chosen);
  // Under a fixed style the picked background goes to the line alone and isn't remembered for a
  // later return to that style.
  if (index == 2) {
    if (Combo1->currentIndex() == kCustomStyle) CustomStyleBackColour = *chosen;
    if (Combo1->currentIndex() == kDefaultStyle) DefaultStyleBackColour = *chosen;
  }
  SetBackColor(*Command1[index], *chosen);
  // `false` keeps the style from putting its own background over the colour just picked.
  host_.UpdateCustomizedConf(CurrentStyle(), false);
}

void frmMainScreenStyle::chkColorAuto_Click() {
  store_.ConfigLines[CfgAutoBackColour] = chkColorAuto->isChecked() ? "1" : "0";
  // Unticking puts the colour on the button back into the line before the host applies it. The box
  // starts unticked, so during the load this handler can only run for a tick and doesn't read the
  // button before it has a colour.
  if (!chkColorAuto->isChecked()) SetLine(CfgBackColour, GetBackColor(*Command1[2]));
  host_.UpdateCustomizedConf(CurrentStyle(), false);
}

// Asks whether the panel is hidden within the dialog, so the answer doesn't depend on the dialog
// itself being on screen.
bool frmMainScreenStyle::FontPanelShown() const { return frmFont->isVisibleTo(this); }

void frmMainScreenStyle::SetFontPanelShown(bool shown) {
  Combo1->setEnabled(!shown);
  // Coming back from the panel must not enable the custom settings under another style, so the
  // style is tested again here.
  Frame1->setEnabled(!shown && Combo1->currentIndex() == kCustomStyle);
  frmBackColour->setEnabled(!shown);
  settings_->setVisible(!shown);
  frmFont->setVisible(shown);
}

void frmMainScreenStyle::ShowFont() {
  // The events processed below include clicks, so OK and Cancel are switched off while the list is
  // being filled.
  cmdAceptar->setEnabled(false);
  cmdCancelar->setEnabled(false);
  SetFontPanelShown(true);
  // Whatever happens while the list fills, the reader gets the buttons and
  // the list back, so the panel can always be left.
  struct Restore {
    frmMainScreenStyle* dialog;
    ~Restore() {
      dialog->cmdAceptar->setEnabled(true);
      dialog->cmdCancelar->setEnabled(true);
      dialog->ListFont->show();
      dialog->lblFont->show();
      dialog->lblFont2->show();
    }
  } restore{this};
  ListFont->hide();
  lblFont->hide();
  lblFont2->hide();
  QPointer<frmMainScreenStyle> alive(this);
  // Gives the window a chance to paint the panel before the font families are listed.
  QApplication::processEvents();
  if (!alive) return;
  try {
    // Emptied first, so each font is listed once however often the panel
    // opens.
    ListFont->clear();
    for (const QString& family : QFontDatabase::families()) ListFont->addItem(family);
    const QString current = Command1[4]->font().family();
    // The first row is chosen when the current font isn't among the listed families.
    int chosen = 0;
    for (int i = 0; i < ListFont->count(); ++i) {
      if (ListFont->item(i)->text() == current) {
        chosen = i;
        break;
      }
    }
    if (ListFont->count() > 0) {
      // Selecting the row that is already current emits no signal, so the samples have to be
      // updated by hand in that case.
      if (ListFont->currentRow() == chosen) {
        ListFont_Click();
      } else {
        ListFont->setCurrentRow(chosen);
      }
    }
  } catch (const std::exception&) {
    // The panel shows what it could list.
  }
}

// Previews only: the font's line is written when OK leaves the panel.
void frmMainScreenStyle::ListFont_Click() {
  QListWidgetItem* item = ListFont->currentItem();
  // Clearing the list can also report a row change, and then there is no current item to show.
  if (item == nullptr) return;
  for (QLabel* sample : {lblFont, lblFont2}) {
    // Works on a copy of each label's font, so size and weight stay and only the family changes.
    QFont font = sample->font();
    font.setFamily(item->text());
    sample->setFont(font);
  }
}

// With the font panel open this takes the selected font and returns to the colours; otherwise it
// keeps all changes and closes.
void frmMainScreenStyle::cmdAceptar_Click() {
  if (FontPanelShown()) {
    SetFontPanelShown(false);
    if (QListWidgetItem* item = ListFont->currentItem()) {
      store_.ConfigLines[CfgCustomFontName] = item->text().toStdString();
      QFont font = Command1[4]->font();
      font.setFamily(item->text());
      Command1[4]->setFont(font);
      Command1[4]->setText(QString::fromStdString(FontButtonCaption(item->text().toStdString())));
    }
    host_.UpdateCustomizedConf(CurrentStyle(), false);
    return;
  }
  host_.SetAutoBackColourMarks(Line(CfgAutoBackColour) == "1");
  // The lines already hold the new values, so each is handed its own text just to have it marked
  // for writing.
  for (int line : kSavedLines) store_.ChangeLine(line, Line(line));
  closing_ = true;
  accept();
}

void frmMainScreenStyle::cmdCancelar_Click() {
  if (FontPanelShown()) {
    // The selected font is dropped simply by not storing it, as its line hasn't been touched yet.
    SetFontPanelShown(false);
    return;
  }
  // The lines go back before the host update, because CurrentStyle() reads the style from them;
  // `false` then preserves the restored background.
  for (std::size_t i = 0; i < kSavedLines.size(); ++i) store_.ChangeLine(kSavedLines[i], SavedStyleSettings[i]);
  host_.UpdateCustomizedConf(CurrentStyle(), false);
  closing_ = true;
  // Called on the base class because the override returns at once when closing_ is set, and the
  // dialog would never end.
  QDialog::reject();
}

void frmMainScreenStyle::reject() {
  if (!closing_) cmdCancelar_Click();
}

// Claims Esc alone, so Enter on a focused control still reaches that control through the filter.
bool frmMainScreenStyle::Form_KeyPress(const QKeyEvent& event) {
  if (event.key() != Qt::Key_Escape) return false;
  cmdCancelar_Click();
  return true;
}

bool frmMainScreenStyle::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && Form_KeyPress(static_cast<QKeyEvent&>(*event))) return true;
  return QDialog::eventFilter(watched, event);
}

void frmMainScreenStyle::keyPressEvent(QKeyEvent* event) {
  // Enter is stopped after this test because QDialog would otherwise click its default button.
  if (Form_KeyPress(*event)) return;
  // Enter has no binding here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void ShowScreenStyleDialog(QWidget& owner, ScreenStyleHost& host, ConfigStore& store) {
  // The dialog is a child of `owner`, which may destroy it while exec() runs; the guarded pointer
  // then turns null and the delete below has no effect.
  QPointer<frmMainScreenStyle> dialog = new frmMainScreenStyle(host, store, &owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
