/*
 * Builds and runs the modal mouse settings window from one table, kLists, whose rows drive the
 * making, filling, captioning and saving of the action lists. The constructor makes the controls,
 * connects their signals and only then calls Form_Load, which relies on those connections when it
 * ticks Check1. Choices stay in the combo boxes until cmdAceptar_Click copies them into the shared
 * MouseActionTables and from there into the ConfigStore lines. MoveImageRule ties the two sides
 * together for one special action, and Check1_Click switches between the one-side and two-side
 * layouts.
 */
#include "settings/frm_mouse_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "app/value_helpers.h"
#include "platform/form_controls.h"
#include "platform/rounding.h"
#include "settings/dialog_frame.h"
#include "settings/mouse_action_items.h"
#include "settings/resources_window.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

constexpr int kOneSideWidth = 5910;
constexpr int kTwoSideWidth = 11595;
// The second side adds 5685 twips. Dividing by 2.0 keeps the odd half, so adding and later
// subtracting this step brings the buttons back exactly to where they began.
constexpr double kHalfWidthChange = (kTwoSideWidth - kOneSideWidth) / 2.0;  // 2842.5
constexpr int kWindowHeight = 7800;
constexpr int kListWidth = 2400;
constexpr int kListHeight = 315;
constexpr int kCaptionAbove = 210;
constexpr int kButtonTop = 7320;

// Describes a pair of lists, one on each side. short_list picks the item set and also goes into
// the conversions between list position and action code, so filling, selecting and saving must all
// use the same flag.
struct ListSpec {
  const char* name;
  bool short_list;
  int button;  // table button
  bool double_click;
  int lines[2];  // side 0, side 1
  const char* caption;
  int left, top;  // inside the side frame
};

// The order must follow enum MouseList, because lists and captions_ are indexed by position in
// this table and the move-image connections by the enum. Names and captions count the extra
// buttons as 4 and 5 where the table constants and config lines say 5 and 6. A double-click list
// sits 570 twips below its single-click partner, as 1635 and 2205 for the left button.
constexpr ListSpec kLists[kMouseListCount] = {
    {"cmbLeft", false, kMouseLeft, false, {CfgClickLeftButton, CfgClickLeftButtonRightHalf}, "Label6", 120, 1635},
    {"cmbRight", false, kMouseRight, false, {CfgClickRightButton, CfgClickRightButtonRightHalf}, "Label2", 2880, 1635},
    {"cmbMiddle", false, kMouseMiddle, false, {CfgClickMiddleButton, CfgClickMiddleButtonRightHalf}, "Label4", 1575,
     510},
    {"cmdButton4", true, kMouseExtra5, false, {CfgClickButton5, CfgClickButton5RightHalf}, "Label9", 120, 4485},
    {"cmdButton5", true, kMouseExtra6, false, {CfgClickButton6, CfgClickButton6RightHalf}, "Label11", 2880, 4485},
    {"cmbLeftDouble", true, kMouseLeft, true, {CfgDoubleClickLeftButton, CfgDoubleClickLeftButtonRightHalf},
     "Label7", 120, 2205},
    {"cmbRightDouble", true, kMouseRight, true, {CfgDoubleClickRightButton, CfgDoubleClickRightButtonRightHalf},
     "Label3", 2880, 2205},
    {"cmbMiddleDouble", true, kMouseMiddle, true, {CfgDoubleClickMiddleButton, CfgDoubleClickMiddleButtonRightHalf},
     "Label5", 1575, 1080},
    {"cmdButton4Double", true, kMouseExtra5, true, {CfgDoubleClickButton5, CfgDoubleClickButton5RightHalf}, "Label8",
     120, 5055},
    {"cmdButton5Double", true, kMouseExtra6, true, {CfgDoubleClickButton6, CfgDoubleClickButton6RightHalf},
     "Label10", 2880, 5055},
};

// Must equal the number of items Uploadlanguage puts into cmbWheel, since it bounds the stored
// number that becomes a position there.
constexpr int kWheelJumps = 3;
constexpr int kMostAttempts = 19;
constexpr int kDefaultWheelJump = 1;
constexpr int kDefaultAttempts = 4;

// Returns a reference into the caller's tables, so the same lookup reads an action in
// Uploadlanguage and overwrites it in cmdAceptar_Click.
std::int16_t& Element(MouseActionTables& tables, const ListSpec& spec, int side) {
  MouseActionTable& table = spec.double_click ? tables.MouseDoubleClickActions : tables.MouseClickActions;
  return table[spec.button][side];
}

// A number line within 1..`highest`, else `fallback`.
int LineNumber(const std::string& line, int highest, int fallback) {
  // With `highest` 3 and `fallback` 1, "3" gives 3, while "0", "4" and text that yields no number
  // give 1.
  const std::optional<std::int32_t> value = ParseLong(line);
  return value && *value >= 1 && *value <= highest ? *value : fallback;
}

// A three-button mouse, drawn at the picture's size.
QPixmap MousePicture(QSize size) {
  // All measures are shares of the size. For 100 by 100 the body spans 20 to 80 across and 5 to 95
  // down, the buttons end at 41 and are parted at 40 and 60.
  QPixmap picture(size);
  // A new pixmap starts with undefined content, so it has to be filled before anything is painted
  // on it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF body(size.width() * 0.2, size.height() * 0.05, size.width() * 0.6, size.height() * 0.9);
  painter.setPen(QPen(Qt::black, 1.5));
  painter.setBrush(QColor(235, 235, 235));
  painter.drawRoundedRect(body, body.width() * 0.45, body.width() * 0.45);
  const double split = body.top() + body.height() * 0.4;
  painter.drawLine(QPointF(body.left(), split), QPointF(body.right(), split));
  const double third = body.width() / 3;
  painter.drawLine(QPointF(body.left() + third, body.top()), QPointF(body.left() + third, split));
  painter.drawLine(QPointF(body.left() + 2 * third, body.top()), QPointF(body.left() + 2 * third, split));
  return picture;
}

}  // namespace

frmMouseConfig::frmMouseConfig(ConfigStore& store, MouseActionTables& tables, QWidget* owner)
    : QDialog(owner), store_(store), tables_(tables), owner_(owner) {
  setObjectName("frmMouseConfig");
  SetFixedDialogFrame(*this);
  SetFixedTwipsSize(this, kOneSideWidth, kWindowHeight);
  Check1 = MakeControl<QCheckBox>(this, "Check1", 120, 90, 5400, 300);
  Frame3 = MakeSideFrame(0, "Frame3");
  Frame2 = MakeSideFrame(1, "Frame2");
  PlaceControl(Frame3, 213, 440, 5415, 5465);
  // Frame2 begins 30 twips inside the one-side width of 5910, so it has to be hidden in that
  // layout; the window edge alone would not cut it off.
  PlaceControl(Frame2, 5880, 440, 5415, 5465);

  fraWheel = MakeControl<QGroupBox>(this, "fraWheel", 213, 5860, 5415, 1395);
  // Its longer translations take a second line.
  Label1 = MakeControl<QLabel>(fraWheel, "Label1", 120, 220, 2700, 390);
  Label1->setWordWrap(true);
  cmbWheel = MakeControl<QComboBox>(fraWheel, "cmbWheel", 2880, 240, kListWidth, kListHeight);
  chkWheel = MakeControl<QCheckBox>(fraWheel, "chkWheel", 120, 620, 5200, 300);
  lblAttemps = MakeControl<QLabel>(fraWheel, "lblAttemps", 120, 980, 4400, 300);
  cmbAttemps = MakeControl<QComboBox>(fraWheel, "cmbAttemps", 4575, 940, 705, kListHeight);

  cmdAceptar = MakeDialogButton(this, "cmdAceptar");
  cmdCancelar = MakeDialogButton(this, "cmdCancelar");
  PlaceButtons();

  for (int side = 0; side < 2; ++side) {
    // Only the single-click lists of the three main buttons follow the move-image rule; they are
    // the ones with the full item set.
    for (const MouseList list : {kListLeft, kListMiddle, kListRight}) {
      connect(lists[list][side], &QComboBox::currentIndexChanged, this,
              [this, list, side] { MoveImageRule(list, side); });
    }
  }
  // Must be connected before Form_Load: ticking the box there has to run Check1_Click, which
  // shifts the buttons for the wide window.
  connect(Check1, &QCheckBox::toggled, this, &frmMouseConfig::Check1_Click);
  connect(cmdAceptar, &QPushButton::clicked, this, &frmMouseConfig::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmMouseConfig::cmdCancelar_Click);
  // Runs after all controls exist, since findChildren sees only those already made. The filter
  // lets Esc cancel whichever control has the focus.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  RegisterLoadedWindow(this);
  Form_Load();
}

frmMouseConfig::~frmMouseConfig() { UnregisterLoadedWindow(this); }

QGroupBox* frmMouseConfig::MakeSideFrame(int side, const char* name) {
  auto* frame = MakeControl<QGroupBox>(this, name);
  // Gives object names such as "cmbLeft(0)" and "cmbLeft(1)", which keep the two sides apart.
  const QString index = QStringLiteral("(%1)").arg(side);
  auto* picture = MakeControl<QLabel>(frame, ("Image1" + index).toUtf8().constData(), 2085, 2640, 1575, 1560);
  picture->setPixmap(MousePicture(picture->size()));
  for (int list = 0; list < kMouseListCount; ++list) {
    const ListSpec& spec = kLists[list];
    lists[list][side] = MakeControl<QComboBox>(frame, (spec.name + index).toUtf8().constData(), spec.left, spec.top,
                                               kListWidth, kListHeight);
    // captions_ is indexed by side and then list, the reverse of lists.
    captions_[side][list] = MakeControl<QLabel>(frame, (spec.caption + index).toUtf8().constData(), spec.left,
                                                spec.top - kCaptionAbove, kListWidth, kCaptionAbove);
  }
  return frame;
}

// The edges stay exact in ok_left_ and cancel_left_ and are rounded only for placing. In the wide
// window 4402.5 becomes 4402 and 5962.5 becomes 5962, so the distance of 1560 between them is
// kept.
void frmMouseConfig::PlaceButtons() {
  const auto left = [](double twips) { return platform::RoundHalfEvenToInt(twips); };
  PlaceControl(cmdAceptar, left(ok_left_), kButtonTop, 1140, 340);
  PlaceControl(cmdCancelar, left(cancel_left_), kButtonTop, 1140, 340);
}

// The lists are filled while Check1 is still unticked, so a move-image choice loaded on side 1
// does not yet overwrite side 0. Ticking the box afterwards applies the rule through Check1_Click.
void frmMouseConfig::Form_Load() {
  loading_ = true;
  Uploadlanguage();
  FollowOwnerAlwaysOnTop(*this, owner_);
  chkWheel->setChecked(store_.Line(CfgWheelChangesPage) == "1");
  // Only "0" means one side; an empty line or other text opens the window with both.
  const bool two_sides = store_.Line(CfgMouseByScreenHalf) != "0";
  Check1->setChecked(two_sides);
  SetFixedTwipsSize(this, two_sides ? kTwoSideWidth : kOneSideWidth, kWindowHeight);
  // Setting an already unticked box to false emits no signal, so Check1_Click does not run in that
  // case and Frame2 must be hidden here.
  Frame2->setVisible(two_sides);
  loading_ = false;
}

void frmMouseConfig::Uploadlanguage() {
  setWindowTitle(CatalogueText("FRMMOUSECONFIG_CAPTION"));
  cmdAceptar->setText(CatalogueText("OK"));
  cmdCancelar->setText(CatalogueText("CANCEL"));
  Label1->setText(CatalogueText("FRMMOUSECONFIG_OPTIONWHEELJUMPS"));
  chkWheel->setText(CatalogueText("FRMMOUSECONFIG_OPTIONWHEEL"));
  Check1->setText(CatalogueText("FRMMOUSECONFIG_DIFFERENTSIDECONFIG"));
  Frame3->setTitle(store_.Line(CfgMouseByScreenHalf) == "1" ? " " + CatalogueText("FRMMOUSECONFIG_LEFTSIDE") + " "
                                                            : QString());
  Frame2->setTitle(" " + CatalogueText("FRMMOUSECONFIG_RIGHTSIDE") + " ");
  for (int side = 0; side < 2; ++side) {
    for (int list = 0; list < kMouseListCount; ++list) {
      QComboBox* box = lists[list][side];
      const bool short_list = kLists[list].short_list;
      // Clearing first lets this method run again without doubling the items. The selection goes
      // with them and is taken from the tables again below.
      box->clear();
      const int count = short_list ? kShortActionItems : kFullActionItems;
      for (int item = 0; item < count; ++item) box->addItem(CatalogueText(MouseActionItemKey(short_list, item)));
    }
  }
  // Side 0 first: a move-image choice there spreads to side 1, whose own
  // value is then set after it.
  for (int side = 0; side < 2; ++side) {
    for (int list = 0; list < kMouseListCount; ++list) {
      const ListSpec& spec = kLists[list];
      lists[list][side]->setCurrentIndex(MouseActionItemOfCode(spec.short_list, Element(tables_, spec, side)));
    }
  }
  cmbWheel->clear();
  for (const char* key : {"FRM1_MENU_LITTLEJUMP", "FRM1_MENU_MEDIUMJUMP", "FRM1_MENU_BIGJUMP"}) {
    cmbWheel->addItem(CatalogueText(key));
  }
  // The line counts from 1 and the list from 0: "3" selects position 2, and cmdAceptar_Click adds
  // the 1 back.
  cmbWheel->setCurrentIndex(LineNumber(store_.Line(CfgWheelJump), kWheelJumps, kDefaultWheelJump) - 1);
  const QString single = CatalogueText("FRMMOUSECONFIG_SINGLECLICK");
  const QString twice = CatalogueText("FRMMOUSECONFIG_DOUBLECLICK");
  const QString button = CatalogueText("FRMMOUSECONFIG_BUTTON");
  for (int side = 0; side < 2; ++side) {
    for (int list = 0; list < kMouseListCount; ++list) {
      const ListSpec& spec = kLists[list];
      const QString click = spec.double_click ? twice : single;
      QString text = click;
      if (spec.button == kMouseExtra5) text = button + " 4 " + click;
      if (spec.button == kMouseExtra6) text = button + " 5 " + click;
      captions_[side][list]->setText(text);
    }
  }
  lblAttemps->setText(CatalogueText("NUMBERATTEMPS_TURNPAGE"));
  cmbAttemps->clear();
  for (int attempts = 1; attempts <= kMostAttempts; ++attempts) cmbAttemps->addItem(QString::number(attempts));
  cmbAttemps->setCurrentIndex(LineNumber(store_.Line(CfgScrollAttemptsToTurn), kMostAttempts, kDefaultAttempts) - 1);
  if (frmResources* resources = LoadedResources()) resources->ApplyCommonFonts(*this);
}

// Copies the move-image item from one side to both. Each setCurrentIndex that changes a list calls
// this again through the signal; that ends because Qt emits nothing when the index stays the same.
void frmMouseConfig::MoveImageRule(MouseList list, int side) {
  if (lists[list][side]->currentIndex() != kMoveImageItem) return;
  // With one side in force the hidden side 1 must not change side 0.
  if (side != 0 && !Check1->isChecked()) return;
  // A button that drags the image does so on both halves.
  lists[list][0]->setCurrentIndex(kMoveImageItem);
  lists[list][1]->setCurrentIndex(kMoveImageItem);
}

// Every call shifts the buttons by one step, so it may run only when the box has really changed,
// as the toggled signal ensures.
void frmMouseConfig::Check1_Click() {
  const bool ticked = Check1->isChecked();
  if (ticked) {
    // Catches up on side 1 choices that the rule passed over while the box was unticked.
    for (const MouseList list : {kListMiddle, kListLeft, kListRight}) MoveImageRule(list, 1);
  }
  SetFixedTwipsSize(this, ticked ? kTwoSideWidth : kOneSideWidth, kWindowHeight);
  Frame2->setVisible(ticked);
  Frame3->setTitle(ticked ? " " + CatalogueText("FRMMOUSECONFIG_LEFTSIDE") + " " : QString());
  // The buttons stay centred under the window, also when the box is ticked
  // while the window loads: a later clear moves them back by the same step.
  const double shift = ticked ? kHalfWidthChange : -kHalfWidthChange;
  ok_left_ += shift;
  cancel_left_ += shift;
  PlaceButtons();
  // A loading window is not placed yet: it opens centred on its owner.
  if (loading_) return;
  // The window keeps its centre.
  const int pixels = FormPixels(platform::RoundHalfEvenToInt(kHalfWidthChange), true);
  move(x() + (ticked ? -pixels : pixels), y());
}

void frmMouseConfig::cmdAceptar_Click() {
  for (int side = 0; side < 2; ++side) {
    for (int list = 0; list < kMouseListCount; ++list) {
      const ListSpec& spec = kLists[list];
      const int code = MouseActionCodeOfItem(spec.short_list, lists[list][side]->currentIndex());
      // A list without a selection leaves its element as it was.
      if (code != 0) Element(tables_, spec, side) = static_cast<std::int16_t>(code);
    }
  }
  // Writes from the tables, not from the lists, so a list without a selection stores the value its
  // element already had. Side 1 is written even when the box is unticked.
  for (int side = 0; side < 2; ++side) {
    for (const ListSpec& spec : kLists) {
      store_.ChangeLine(spec.lines[side], std::to_string(Element(tables_, spec, side)));
    }
  }
  store_.ChangeLine(CfgMouseByScreenHalf, Check1->isChecked() ? "1" : "0");
  // No selection is index -1, which max lifts to 0, so "1" is stored.
  store_.ChangeLine(CfgWheelJump, std::to_string(std::max(0, cmbWheel->currentIndex()) + 1));
  store_.ChangeLine(CfgWheelChangesPage, chkWheel->isChecked() ? "1" : "0");
  store_.ChangeLine(CfgScrollAttemptsToTurn,
                    cmbAttemps->currentIndex() >= 0 ? cmbAttemps->currentText().toStdString()
                                                    : std::to_string(kDefaultAttempts));
  store_.ConfigDirty = true;
  closing_ = true;
  accept();
}

// Calls the base class by name: with closing_ already set, this class's own reject() would return
// without closing the window.
void frmMouseConfig::cmdCancelar_Click() {
  closing_ = true;
  QDialog::reject();
}

// Qt's own ways of rejecting a dialog arrive here and are treated as Cancel. closing_ makes a
// further call during closing do nothing.
void frmMouseConfig::reject() {
  if (!closing_) cmdCancelar_Click();
}

bool frmMouseConfig::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      cmdCancelar_Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Handles keys that the controls left unused or that went to the window itself. Enter stops here
// because QDialog would click its default button.
void frmMouseConfig::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cmdCancelar_Click();
    return;
  }
  // Enter has no meaning for the whole window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void ShowMouseDialog(QWidget& owner, ConfigStore& store, MouseActionTables& tables) {
  // The dialog is a child of the owner and could be destroyed with it during exec(). The QPointer
  // is then null, and deleting null does nothing.
  QPointer<frmMouseConfig> dialog = new frmMouseConfig(store, tables, &owner);
  dialog->exec();
  delete dialog.data();
}

}  // namespace folivant
