/*
 * Builds and runs the modal window that gives each command a shortcut, made of a modifier list and
 * a key list per row. The row number ties everything together: it selects the caption, the default
 * and the two config lines, while two separate arrays decide where a row appears. Form_Load shows
 * the stored positions, replacing unusable ones by defaults, and the same reading lets Esc tell
 * whether anything was changed. cmdAceptar_Click first looks for duplicate shortcuts, marking them
 * red and staying open, and writes the lines only when there are none.
 */
#include "settings/frm_short_keys_custom.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <string>
#include <vector>

#include "app/shortcut_tables.h"
#include "app/value_helpers.h"
#include "platform/form_controls.h"
#include "settings/dialog_frame.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

// This row keeps its controls and config lines, so loops over all rows need no gap, but it has no
// caption or default and is left out of both columns.
constexpr int kHiddenRow = 3;
// Wide enough for the longest translated caption of the second column.
constexpr int kClientWidth = 13020;
// Column 1 has 24 lines: the last starts at 15 + 23 * 365 = 8410 and its lists end at 8725, just
// inside this height.
constexpr int kClientHeight = 8790;
constexpr int kLineStep = 365;
// The modifier list leaves the "+" between the lists room for its glyph.
constexpr int kModifierListWidth = 950;
constexpr int kListWidth = 980;
constexpr int kListHeight = 315;
constexpr int kCaptionHeight = 300;
constexpr int kPlusWidth = 160;

struct ColumnLefts {
  int modifier, plus, key, caption;
};
// Each left edge continues from the one before: 90 + 950 = 1040 for the plus, + 160 = 1200 for the
// key list, and that list ends at 2180, before the caption at 2200. Changing a width above means
// changing these too.
constexpr ColumnLefts kColumns[2] = {{90, 1040, 1200, 2200}, {6030, 6980, 7140, 8145}};

// Rows top to bottom in each column.
constexpr int kColumn1Rows[] = {0, 1, 2, 4, 5, 6, 7, 47, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 43, 45, 40};
// One line shorter than column 1, which leaves room for the buttons: its last lists end at 8360
// and the buttons start at 8370. Every row except kHiddenRow must stand in exactly one of the two
// arrays, or its controls are never placed.
constexpr int kColumn2Rows[] = {32, 41, 42, 44, 21, 22, 23, 24, 25, 46, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39};

// The position is the stored value, 0 for none up to 3 for Alt, so the order must not change. A
// shortcut holds at most one modifier.
const char* const kModifierItems[4] = {"", "Ctrl", "Shift", "Alt"};

// The position in this list is what the config line stores, and StoredKey bounds it by the size of
// KeyCodes, so both must keep the same order. The empty item is 0, F1 to F12 are 1 to 12, A to Z
// 13 to 38, the digits 39 to 48 and the named keys 49 to 55.
QStringList KeyItems() {
  QStringList items{""};
  for (int f = 1; f <= 12; ++f) items << QStringLiteral("F%1").arg(f);
  for (char letter = 'A'; letter <= 'Z'; ++letter) items << QString(QChar(letter));
  for (char digit = '0'; digit <= '9'; ++digit) items << QString(QChar(digit));
  items << "Del" << "Home" << "End" << "PagDw" << "PagUp" << "Enter" << "Space";
  return items;
}

// A caption piece: a catalogue key, or literal text when `literal`.
struct Piece {
  const char* text;
  bool literal = false;
};

// Returns pieces rather than finished text, so Uploadlanguage can look the keys up again after a
// change of language. A row without a case gets no pieces and so an empty caption.
std::vector<Piece> CaptionOf(int row) {
  const Piece alternative_open{" (", true}, close{")", true};
  // Puts the translated word for an alternative in brackets after the command, for rows that give
  // a second shortcut to the same command.
  const auto alt = [&](const char* key) {
    return std::vector<Piece>{{key}, alternative_open, {"ALTERNATIVE"}, close};
  };
  const auto player = [](const char* key) { return std::vector<Piece>{{"Winamp/WMP ", true}, {key}}; };
  switch (row) {
    case 0: return {{"FRM1_MENU_OPENIMAGE"}};
    case 1: return {{"FRM1_MENU_OPENFILES"}};
    case 2: return {{"FRM1_MENU_OPENDIRECTORY"}};
    case 4: return {{"FRM1_MENU_OPENCOMPRESSEDFILE"}};
    case 5: return {{"FRM1_MENU_SEARCH"}};
    case 6: return {{"FRM1_MENU_CREATECOMPRESSEDFILE"}};
    case 7: return {{"FRM1_MENU_EXTRACTTOFOLDER"}};
    case 8: return {{"FRM1_MENU_COPYTOCLIPBOARD"}};
    case 9: return {{"FRM1_MENU_PREVIOUSPAGE"}};
    case 10: return alt("FRM1_MENU_PREVIOUSPAGE");
    case 11: return {{"FRM1_MENU_NEXTPAGE"}};
    case 12: return alt("FRM1_MENU_NEXTPAGE");
    case 13: return {{"FRM1_MENU_FIRSTPAGE"}};
    case 14: return {{"FRM1_MENU_LASTPAGE"}};
    case 15: return {{"FRM1_MENU_AUTOTURNPAGES"}};
    case 16: return {{"FRM1_MENUPREVCBFILE"}};
    case 17: return {{"FRM1_MENUNEXTCBFILE"}};
    case 18: return {{"FRM1_MENU_FULLSCREEN"}};
    case 19: return alt("FRM1_MENU_FULLSCREEN");
    case 20: return {{"FRM1_MENUPREVIEWS"}};
    case 21: return {{"FRM1_MENU_ZOOMOUT"}};
    case 22: return {{"FRM1_MENU_ZOOMIN"}};
    case 23: return {{"FRM1_MENU_ZOOM100"}};
    case 24: return {{"FRM1_MENU_FITWIDTH"}};
    case 25: return {{"FRM1_MENU_FITWIDTHANDHEIGHT"}};
    case 26: return {{"FRM1_MENUSALTOLINEA"}};
    case 27: return alt("FRM1_MENUSALTOLINEA");
    case 28: return {{"FRM1_MENU_NORMCOLORCONF"}};
    case 29: return {{"FRM1_MENU_NORMCOLOR"}};
    case 30: return {{"FRM1_MENU_LISTFILES"}};
    case 31: return {{"FRM1_MENULISTFPRENAME"}};
    case 32: return {{"FRMMAIN_REDUCEMARGINS"}};
    case 33: return {{"FRM1_MENULISTDELETEFILE"}};
    case 34: return {{"FRM1POPUP_REMOVEITEM"}};
    case 35: return player("FRM1_WINAMPPREVIOUS");
    case 36: return player("FRM1_WINAMPNEXT");
    case 37: return player("FRM1_WINAMPPLAY");
    case 38: return {{"FRM_BOSSKEY"}};
    case 39: return {{"EXIT"}};
    case 40:
      // Five texts around literal marks, read as "A (B/C)".
      return {{"FRM1_MENU_MANGADOUBLEPAGE"}, alternative_open, {"FRM1_MENUSALTOLINEA"}, {"/", true},
              {"FRM1_MENU_DOUBLEPAGE"}, close};
    case 41: return {{"FRM1_MENU_ROTATECLOCKWISE"}};
    case 42: return {{"FRM1_MENU_ROTATECOUNTERCLOCKWISE"}};
    case 43: return {{"FRM1_MENU_DOUBLEPAGE"}};
    case 44: return {{"FRM1_MENU_ROTATEALLHOTKEY"}};
    case 45: return {{"FRM1_MENU_DOUBLEPAGE"}, {" ", true}, {"FRM1_MENU_DOUBLEPAGEPAIRS"}};
    case 46: return {{"FRM1_MENUSALTOLINEASETTINGS"}};
    case 47: return {{"FRM1_MENU_EXTRACTTOFOLDER2"}};
    default: return {};
  }
}

int CaptionWidth(int row) {
  // Row 40 is the last line of column 1, where column 2 has no line beside it. Its caption can
  // therefore run on to 2200 + 6660 = 8860, still short of the OK button at 10350.
  if (row == 40) return 6660;
  // These rows stand in column 2, where 8145 + 4800 = 12945 stays inside the client width of
  // 13020.
  if (row == 41 || row == 42 || row == 44) return 4800;
  if (row == 19 || row == 43 || row == 45) return 3900;
  return 3780;
}

// The hidden row is answered before the defaults table is read. A default that is not a number
// counts as 0, meaning none.
int DefaultModifier(int row) {
  return row == kHiddenRow ? 0 : ParseLong(kShortcutDefaults[row].modifier).value_or(0);
}
int DefaultKey(int row) { return row == kHiddenRow ? 0 : ParseLong(kShortcutDefaults[row].key).value_or(0); }

// Used both to fill the lists and to compare them in RowsMatchLines. A line shown as its default
// therefore counts as unchanged.
int StoredModifier(const ConfigStore& store, int row) {
  return ShownShortcutIndex(store.Line(ShortcutModifierLine(row)), static_cast<int>(ModifierMasks.size()) - 1,
                            DefaultModifier(row));
}
int StoredKey(const ConfigStore& store, int row) {
  return ShownShortcutIndex(store.Line(ShortcutKeyLine(row)), static_cast<int>(KeyCodes.size()) - 1,
                            DefaultKey(row));
}

}  // namespace

// `highest` is itself allowed. With `highest` 3 and `fallback` 1, "3" gives 3, while "4", "-1" and
// text that is no number give 1. "0" is a valid choice of none and does not bring the default
// back.
int ShownShortcutIndex(const std::string& line, int highest, int fallback) {
  const std::optional<std::int32_t> value = ParseLong(line);
  if (!value || *value < 0 || *value > highest) return fallback;
  return *value;
}

frmShortKeysCustom::frmShortKeysCustom(ConfigStore& store, QWidget* owner)
    : QDialog(owner), store_(store), owner_(owner) {
  setObjectName("frmShortKeysCustom");
  SetFixedDialogFrame(*this);
  // The size must be fixed before Form_Load, because Uploadlanguage measures height() against the
  // screen.
  SetFixedTwipsSize(this, kClientWidth, kClientHeight);
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    const std::string index = "(" + std::to_string(row) + ")";
    Combo1[row] = MakeControl<QComboBox>(this, ("Combo1" + index).c_str());
    Label2[row] = MakeControl<QLabel>(this, ("Label2" + index).c_str());
    Combo2[row] = MakeControl<QComboBox>(this, ("Combo2" + index).c_str());
    Label1[row] = MakeControl<QLabel>(this, ("Label1" + index).c_str());
    Label2[row]->setText("+");
    Label2[row]->setAlignment(Qt::AlignCenter);
    QFont bold = Label2[row]->font();
    bold.setBold(true);
    Label2[row]->setFont(bold);
  }
  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  PlaceControl(cmdAceptar, 10350, 8370, 1240, 340);
  PlaceControl(cmdCancelar, 11690, 8370, 1240, 340);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmShortKeysCustom::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmShortKeysCustom::cmdCancelar_Click);
  // Key preview: the window sees every key before the focused control.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  RegisterLoadedWindow(this);
  Form_Load();
}

frmShortKeysCustom::~frmShortKeysCustom() { UnregisterLoadedWindow(this); }

void frmShortKeysCustom::Form_Load() {
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner_);
  // Row 3 has no command: hidden, and its lists are no tab stops.
  for (QWidget* control : {static_cast<QWidget*>(Combo1[kHiddenRow]), static_cast<QWidget*>(Label2[kHiddenRow]),
                           static_cast<QWidget*>(Combo2[kHiddenRow]), static_cast<QWidget*>(Label1[kHiddenRow])}) {
    control->hide();
  }
  Combo1[kHiddenRow]->setFocusPolicy(Qt::NoFocus);
  Combo2[kHiddenRow]->setFocusPolicy(Qt::NoFocus);

  // Layout, and the tab order: OK, Cancel, then the lists down column 1 and
  // down column 2.
  QWidget* previous = cmdCancelar;
  setTabOrder(cmdAceptar, cmdCancelar);
  // Places the rows of one column from top to bottom and links each into the tab chain. `previous`
  // is captured by reference, so column 2 carries on from the last key list of column 1.
  const auto place_column = [&](const ColumnLefts& column, const auto& rows) {
    int line = 0;
    for (const int row : rows) {
      const int top = 15 + kLineStep * line;
      PlaceControl(Combo1[row], column.modifier, top, kModifierListWidth, kListHeight);
      PlaceControl(Label2[row], column.plus, top + 30, kPlusWidth, kCaptionHeight);
      PlaceControl(Combo2[row], column.key, top, kListWidth, kListHeight);
      PlaceControl(Label1[row], column.caption, top + 45, CaptionWidth(row), kCaptionHeight);
      setTabOrder(previous, Combo1[row]);
      setTabOrder(Combo1[row], Combo2[row]);
      previous = Combo2[row];
      ++line;
    }
  };
  place_column(kColumns[0], kColumn1Rows);
  place_column(kColumns[1], kColumn2Rows);

  const QStringList keys = KeyItems();
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    for (const char* item : kModifierItems) Combo1[row]->addItem(item);
  }
  for (int row = 0; row < kShortcutDialogRows; ++row) Combo2[row]->addItems(keys);
  // Positions can be selected only once the items are there, so this loop has to follow both
  // fills.
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    Combo1[row]->setCurrentIndex(StoredModifier(store_, row));
    Combo2[row]->setCurrentIndex(StoredKey(store_, row));
  }
  cmdAceptar->setFocus(Qt::OtherFocusReason);

  // The opener put the hourglass up while the lists filled.
  if (owner_ != nullptr) {
    // Only a wait cursor is replaced; any other shape on the page stays as it is.
    if (auto* page = owner_->findChild<QWidget*>("ImageVisible"); page && page->cursor().shape() == Qt::WaitCursor) {
      page->setCursor(Qt::ArrowCursor);
    }
    // cursor() also reports a shape inherited from a parent, so the attribute is tested first to
    // see that the owner has one of its own.
    if (owner_->testAttribute(Qt::WA_SetCursor) && owner_->cursor().shape() == Qt::WaitCursor) owner_->unsetCursor();
  }
}

void frmShortKeysCustom::Uploadlanguage() {
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    QString caption;
    for (const Piece& piece : CaptionOf(row)) caption += piece.literal ? QString(piece.text) : CatalogueText(piece.text);
    Label1[row]->setText(caption);
  }
  // A dialog taller than the screen loses its title bar.
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const int outer_height = height() + style()->pixelMetric(QStyle::PM_TitleBarHeight);
  // Without a known screen the dialog counts as fitting and keeps its title bar.
  const bool fits = screen == nullptr || screen->geometry().height() >= outer_height;
  setWindowTitle(fits ? CatalogueText("FRM7_TITLE") : QString());
  if (!fits) setWindowFlag(Qt::FramelessWindowHint, true);
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

// Sets both the Base and the Button colour, because widget styles differ in which one they paint a
// combo box with. Unmarking takes the colours from the application palette, so no old colours need
// to be remembered.
void frmShortKeysCustom::MarkRow(int row, bool marked) {
  marked_[row] = marked;
  for (QComboBox* list : {Combo1[row], Combo2[row]}) {
    QPalette palette = list->palette();
    const QColor colour = marked ? QColor(Qt::red) : QApplication::palette(list).color(QPalette::Base);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, marked ? QColor(Qt::red) : QApplication::palette(list).color(QPalette::Button));
    list->setPalette(palette);
  }
}

void frmShortKeysCustom::cmdAceptar_Click() {
  bool conflict = false;
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    // Clearing the row just before its own comparison is enough: the inner loop marks only this
    // row and earlier ones, so no mark set during this pass is wiped later.
    MarkRow(row, false);
    if (Combo2[row]->currentIndex() <= 0) {
      // A modifier without a key means no shortcut.
      Combo1[row]->setCurrentIndex(0);
      continue;
    }
    // Looking only at earlier rows tests each pair once. If rows 5 and 9 both hold Ctrl and F1,
    // the match is found at row 9 and both turn red.
    for (int earlier = 0; earlier < row; ++earlier) {
      if (Combo1[earlier]->currentIndex() == Combo1[row]->currentIndex() &&
          Combo2[earlier]->currentIndex() == Combo2[row]->currentIndex()) {
        MarkRow(earlier, true);
        MarkRow(row, true);
        conflict = true;
      }
    }
  }
  // Nothing has been written yet, so a conflict leaves all lines as they were and the window open
  // for correction.
  if (conflict) return;
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    // A list without a selection has index -1 and is stored as 0, none.
    store_.ChangeLine(ShortcutModifierLine(row), std::to_string(std::max(0, Combo1[row]->currentIndex())));
    store_.ChangeLine(ShortcutKeyLine(row), std::to_string(std::max(0, Combo2[row]->currentIndex())));
  }
  store_.ConfigDirty = true;
  // The menus show the new shortcuts; the keyboard dispatch reads the lines
  // at the next key.
  if (owner_ != nullptr) QMetaObject::invokeMethod(owner_, "Uploadlanguage");
  accept();
}

// Closes without comparing, unlike Esc, so changed rows are dropped at once.
void frmShortKeysCustom::cmdCancelar_Click() { QDialog::reject(); }

// Compares with the lines, not with a record of edits: a choice changed and then set back counts
// as unchanged.
bool frmShortKeysCustom::RowsMatchLines() const {
  for (int row = 0; row < kShortcutDialogRows; ++row) {
    if (Combo1[row]->currentIndex() != StoredModifier(store_, row) ||
        Combo2[row]->currentIndex() != StoredKey(store_, row)) {
      return false;
    }
  }
  return true;
}

// Returns true when the key is used up. Esc closes the window only while the rows match the lines;
// after a change it does nothing, and the user must choose OK or Cancel.
bool frmShortKeysCustom::Form_KeyPress(QKeyEvent& event) {
  if (event.key() != Qt::Key_Escape) return false;
  if (RowsMatchLines()) QDialog::reject();
  // Esc never reaches a list, which would close its pop-up or nothing else.
  return true;
}

// Sees keys on their way to a control. Esc and Enter end here, and all other events go on to the
// control as usual.
bool frmShortKeysCustom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto& key = static_cast<QKeyEvent&>(*event);
  if (Form_KeyPress(key)) return true;
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    // Enter presses the focused button and does nothing in a list.
    if (auto* button = qobject_cast<QPushButton*>(watched)) button->click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Receives keys that the controls did not use or that went to the window itself. Enter is dropped
// because QDialog would otherwise click its default button.
void frmShortKeysCustom::keyPressEvent(QKeyEvent* event) {
  if (Form_KeyPress(*event)) return;
  // Enter presses only the focused button, through the button itself.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void ShowShortcutDialog(QWidget& owner, ConfigStore& store) {
  // The owner, as parent, may destroy the dialog while exec() runs; the QPointer then turns null
  // and the delete has no effect.
  QPointer<frmShortKeysCustom> dialog = new frmShortKeysCustom(store, &owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
