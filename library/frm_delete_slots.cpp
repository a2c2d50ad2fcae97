/*
 * Builds a dialog whose height follows the number of used slots and hands the ticked slot numbers
 * to a callback. The constructor picks one of two designs by kind, makes a check box for each
 * shown item and lays everything out once. Each box carries its slot number in its Tag property,
 * because its place in Check1 counts shown items alone. Check1_Click keeps OK enabled only while a
 * box is ticked; cmdAceptar_Click reads the tags back and calls `clear` before it accepts.
 */
#include "library/frm_delete_slots.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "app/value_helpers.h"
#include "app/window_helpers.h"
#include "platform/form_controls.h"
#include "settings/resources_window.h"
#include "text/language.h"
#include "text/loaded_windows.h"

namespace folivant {
namespace {

QString Text(const char* key) { return QString::fromStdString(LanguageCatalogue().GetString(key)); }

// The designs of the two windows, in twips.
struct SlotDesign {
  const char* name;
  const char* caption_key;
  int width, height;
  int frame_left, frame_width, frame_height;
  int box_width;
  int ok_left, cancel_left, buttons_top;
};
constexpr SlotDesign kBookmarkDesign{"frmDeleteBookmark", "FRM1_CLEANALLBOOKMARKS", 8895, 1155, 68, 8745, 690,
                                     8535, 3082, 4672, 720};
constexpr SlotDesign kFavouriteDesign{"frmDeleteFavorite", "FRM1_MENUDELETEFAVORITES", 11415, 1155, 15, 11385, 690,
                                      11175, 4342, 5932, 720};
constexpr int kBoxLeft = 120;
constexpr int kBoxTop = 240;
constexpr int kBoxHeight = 255;
constexpr int kButtonWidth = 1140;
constexpr int kButtonHeight = 340;

const SlotDesign& DesignOf(SlotKind kind) { return kind == SlotKind::Bookmarks ? kBookmarkDesign : kFavouriteDesign; }

}  // namespace

// `parts` is moved from in the initialiser list, so the body reads `parts_` throughout.
frmDeleteSlots::frmDeleteSlots(DeleteSlotsParts parts, QWidget* parent) : QDialog(parent), parts_(std::move(parts)) {
  const SlotDesign& design = DesignOf(parts_.kind);
  setObjectName(design.name);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Frame1 = MakeControl<QGroupBox>(this, "Frame1");
  cmdAceptar = MakeControl<QPushButton>(this, "cmdAceptar");
  cmdCancelar = MakeControl<QPushButton>(this, "cmdCancelar");
  connect(cmdAceptar, &QPushButton::clicked, this, &frmDeleteSlots::cmdAceptar_Click);
  connect(cmdCancelar, &QPushButton::clicked, this, &frmDeleteSlots::cmdCancelar_Click);
  RegisterLoadedWindow(this);

  // Form_Load: a box per shown item, each 1.2 box heights below the one
  // before, the window, the frame and the buttons moving down with them.
  Uploadlanguage();
  if (parts_.always_on_top) GetDesktopWindows().SetStaysOnTop(this, true);
  // Multiplied before dividing: 255 * 12 / 10 is 306, while 12 / 10 taken first would be 1 in
  // integers and leave no gap.
  const int step = kBoxHeight * 12 / 10;
  form_height_ = design.height;
  int frame_height = design.frame_height;
  button_top_ = design.buttons_top;
  for (std::size_t source = 0; source < parts_.items.size(); ++source) {
    // Hidden items get no box but still count in `source`: with items 1 and 4 shown, boxes 0 and 1
    // get the tags 1 and 4.
    if (!parts_.items[source].second) continue;
    const std::size_t k = Check1.size();
    const int top = k == 0 ? kBoxTop : box_tops_.back() + step;
    // The design already has room for one box, so the first adds nothing and an empty list keeps
    // the designed size. Three boxes stand at 240, 546 and 852, and the bookmark window grows from
    // 1155 to 1767.
    if (k > 0) {
      form_height_ += step;
      frame_height += step;
      button_top_ += step;
    }
    auto* box = MakeControl<QCheckBox>(Frame1, ("Check1(" + std::to_string(k) + ")").c_str());
    box->setText(QString::fromStdString(parts_.items[source].first));
    box->setProperty("Tag", QString::number(source + 1));
    box->setChecked(false);
    connect(box, &QCheckBox::clicked, this, &frmDeleteSlots::Check1_Click);
    Check1.push_back(box);
    box_tops_.push_back(top);
  }
  SetFixedTwipsSize(this, design.width, form_height_);
  PlaceControl(Frame1, design.frame_left, 0, design.frame_width, frame_height);
  for (std::size_t k = 0; k < Check1.size(); ++k) {
    PlaceControl(Check1[k], kBoxLeft, box_tops_[k], design.box_width, kBoxHeight);
  }
  PlaceControl(cmdAceptar, design.ok_left, button_top_, kButtonWidth, kButtonHeight);
  PlaceControl(cmdCancelar, design.cancel_left, button_top_, kButtonWidth, kButtonHeight);
  // No box is ticked yet; Check1_Click enables OK later.
  cmdAceptar->setEnabled(false);
  cmdAceptar->setDefault(true);
  // Tab order: the boxes top to bottom, then OK, then Cancel.
  QWidget* previous = nullptr;
  for (QWidget* next : Check1) {
    if (previous != nullptr) setTabOrder(previous, next);
    previous = next;
  }
  if (previous != nullptr) setTabOrder(previous, cmdAceptar);
  setTabOrder(cmdAceptar, cmdCancelar);
}

void frmDeleteSlots::Uploadlanguage() {
  setWindowTitle(Text(DesignOf(parts_.kind).caption_key));
  cmdAceptar->setText(Text("OK"));
  cmdCancelar->setText(Text("CANCEL"));
  if (frmResources* resources = LoadedResources()) {
    resources->SetCommonFontForm(*this);
    for (QWidget* control : findChildren<QWidget*>()) resources->SetCommonFont(*control);
  }
}

void frmDeleteSlots::Check1_Click() {
  bool any = false;
  for (const QCheckBox* box : Check1) any = any || box->isChecked();
  cmdAceptar->setEnabled(any);
}

void frmDeleteSlots::cmdAceptar_Click() {
  std::vector<int> chosen;
  for (const QCheckBox* box : Check1) {
    if (!box->isChecked()) continue;
    const std::optional<std::int32_t> slot = ParseLong(box->property("Tag").toString().toStdString());
    // A tag that is not a number or lies outside 1 to 9 is dropped, so `clear` gets valid slot
    // numbers only.
    if (slot && *slot >= 1 && *slot <= 9) chosen.push_back(*slot);
  }
  // Runs before accept, so the slots are already emptied when exec returns in ShowDeleteSlots. An
  // empty choice or a missing callback just closes the window.
  if (!chosen.empty() && parts_.clear) parts_.clear(chosen);
  accept();
}

void frmDeleteSlots::cmdCancelar_Click() { reject(); }

void ShowDeleteSlots(DeleteSlotsParts parts, QWidget* owner) {
  frmDeleteSlots dialog(std::move(parts), owner);
  dialog.exec();
}

}  // namespace folivant
