#include "mainwindow/rotation_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "imaging/page_loading.h"
#include "imaging/page_picture_writer.h"
#include "imaging/picture_decoder.h"
#include "imaging/picture_rotation.h"
#include "imaging/rotation_numbering.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_window_opening.h"
#include "mainwindow/main_window_viewer.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

// The two menu items and the toolbar button that turn the shown pages.
const std::vector<const char*> kTurnItems = {"menuGirarAntihorario", "menuGirarHorario"};
const std::vector<const char*> kRotateAllItems = {"menuGirarTodasAntiHorario", "mnuPopupRotateAllCounter",
                                                  "mnuPopupRotateAll", "menuGirarTodasiHorario"};

// The message of a save that did not succeed.
const char* SaveFailureKey(int result) {
  switch (result) {
    case kPictureReadOnly: return "FRMMSGBOX_READONLYFILE";
    case kPictureTypeNotWritable: return "FRMMSGBOX_NOTSUPPORTEDFILETOSAVE2";
    default: return "FRMMSGBOX_ERRORSAVINGFILE";
  }
}

}  // namespace

RotationCommands::RotationCommands(frmMain& window, MainWindowOpening& opening, const PageListControl& pages,
                                   ViewingState state)
    : window_(&window), opening_(opening), pages_(pages), state_(state) {}

RotationCommands::~RotationCommands() = default;

bool RotationCommands::Checked(const char* item) const { return window_ && window_->ItemChecked(item); }

std::string RotationCommands::Text(const char* key) const {
  CLanguage* catalogue = window_ ? window_->Context().catalogue : nullptr;
  return catalogue ? catalogue->GetString(key) : std::string(key);
}

void RotationCommands::SetEnabled(const std::vector<const char*>& items, bool enabled) {
  for (const char* item : items)
    if (QAction* action = window_->Item(item)) action->setEnabled(enabled);
}

void RotationCommands::UpdateSaveControls() {
  if (!window_) return;
  const ViewerGlobals& viewer = *state_.viewer;
  // Only loose picture files are written; while rotate-all is on, the turns
  // are a view of the document, not edits of its pages.
  const bool enabled =
      (viewer.FirstPageRotation != 0 || (*state_.SecondPage != -1 && viewer.SecondPageRotation != 0)) &&
      *state_.DocumentKind == kDocumentImages && !Checked("menuGirarTodasiHorario") &&
      !Checked("menuGirarTodasAntiHorario");
  if (QToolButton* button = window_->Button("CmdGuardarGirada")) button->setEnabled(enabled);
  SetEnabled({"menuGuardarGirada"}, enabled);
}

// ---- Turning the shown pages ---------------------------------------------------------

void RotationCommands::RotateShownPages(bool clockwise) {
  if (!window_ || *state_.DocumentKind == kDocumentNone) return;
  QPointer<frmMain> window = window_;
  opening_.SetMainPointer(MousePointer::Hourglass);
  const std::string caption = opening_.Caption();
  if (!window_->m_bFullScreen) opening_.SetCaption(caption + Text("FRM1_TITLEROTATING"));
  QToolButton* turn_button = window_->Button("cmdGirarHorario");
  QToolButton* save_button = window_->Button("CmdGuardarGirada");
  SetEnabled(kTurnItems, false);
  SetEnabled(kRotateAllItems, false);
  SetEnabled({"menuGuardarGirada"}, false);
  if (turn_button) turn_button->setEnabled(false);
  if (save_button) save_button->setEnabled(false);
  QCoreApplication::processEvents();
  if (!window) return;

  PageViewer& viewer = opening_.Viewer();
  PageCacheArray& cache = viewer.Cache();
  const int code = clockwise ? kTurnClockwise : kTurnAnticlockwise;
  // A failed turn leaves the slot as it was (RotatePicture shows why).
  const auto turn = [&](int slot) {
    if (slot < 0) return false;
    PictureCache& held = cache[static_cast<std::size_t>(slot)];
    QImage turned;
    if (!RotatePicture(held.mPictureData, turned, code, false, false)) return false;
    held.mPictureData = std::move(turned);
    held.mGirada = static_cast<std::int16_t>(StateAfterTurn(held.mGirada, code));
    return true;
  };
  const int slot_a = viewer.ShownPageSlot(*state_.CurrentPage);
  const bool first_turned = turn(slot_a);
  int slot_b = -1;
  if (*state_.SecondPage != -1) {
    slot_b = viewer.ShownPageSlot(*state_.SecondPage);
    if (first_turned) turn(slot_b);
  }
  if (slot_a >= 0) opening_.ViewerSide().ShowPages(slot_a, slot_b, false, false, false, {});
  if (!window) return;

  if (!window_->m_bFullScreen) opening_.SetCaption(caption);
  opening_.SetMainPointer(MousePointer::Default);
  if (frmResources* resources = window_->Context().resources) resources->TimerCursorNull().start();
  SetEnabled(kTurnItems, true);
  SetEnabled(kRotateAllItems, true);
  if (turn_button) turn_button->setEnabled(true);
  UpdateSaveControls();

  if (!turning_all_ && save_button && save_button->isEnabled() && Checked("mnuAutoSaveRotated")) {
    menuGuardarGirada_Click();
    if (window_) window_->Table().ParkFocus();
    UpdateSaveControls();
  }
}

// ---- Saving turned pages ----------------------------------------------------------------

void RotationCommands::menuGuardarGirada_Click() {
  // Pages of containers and PDFs have no file of their own to write.
  if (!window_ || *state_.DocumentKind != kDocumentImages) return;
  PageViewer& viewer = opening_.Viewer();
  PageCacheArray& cache = viewer.Cache();
  ViewerGlobals& globals = *state_.viewer;
  const auto save = [&](int page, int& rotation) {
    const int slot = viewer.ShownPageSlot(page);
    if (slot < 0) return;
    QImage picture;
    if (rotation != 0 && PictureToSave(slot, page, rotation, picture)) SaveRotatedPage(page, picture, rotation);
    if (rotation == 0) {
      // The cached picture now matches the file.
      cache[static_cast<std::size_t>(slot)].mGirada = 0;
      cache[static_cast<std::size_t>(slot)].mGiradaOriginal = 0;
    }
  };
  save(*state_.CurrentPage, globals.FirstPageRotation);
  if (*state_.SecondPage != -1) save(*state_.SecondPage, globals.SecondPageRotation);
  UpdateSaveControls();
}

bool RotationCommands::PictureToSave(int slot, int page, int rotation, QImage& picture) {
  const PictureCache& held = opening_.Viewer().Cache()[static_cast<std::size_t>(slot)];
  const PageFilterContext* filters = opening_.PageLoading().filters;
  if (filters == nullptr || !PageFiltersChangePages(*filters)) {
    picture = held.mPictureData;
    return true;
  }
  // The shown picture carries the margin crop or the colour filters, which
  // must never reach the file: the file's own picture is loaded again and
  // given the page's turns.
  QImage loaded;
  if (!LoadPageImage(loaded, pages_.List(page - 1), pages_.Tag(), true, 0, false, false, opening_.PageLoading()))
    return false;
  const int code = CodeOfQuarterTurns(rotation - held.mGiradaOriginal);
  if (code == 0) return false;
  return RotatePicture(loaded, picture, code, false, false);
}

void RotationCommands::SaveRotatedPage(int page, const QImage& picture, int& rotation) {
  const std::string path = pages_.List(page - 1);
  // A file no decoder reads is shown as a placeholder, which must never
  // take the file's place.
  if (!IsReadablePictureFile(path)) return;
  PictureSaveSettings settings;
  settings.quality_line = state_.store->Line(CfgRotatedSaveQuality);
  settings.saving_automatically = Checked("mnuAutoSaveRotated");
  const int result = SavePagePicture(picture, path, path, true, settings);
  if (result == kPictureSaved) {
    rotation = 0;
    return;
  }
  if (settings.saving_automatically) return;
  platform::ShowMessageBox(Text("ERROR"), Text(SaveFailureKey(result)), MsgIcon::Exclamation, MsgButtons::Ok,
                           window_);
}

// ---- Options ----------------------------------------------------------------------------------

void RotationCommands::mnuAutoSaveRotated_Click() {
  if (!window_) return;
  const bool on = Checked("mnuAutoSaveRotated");
  if (on) {
    platform::MessageBoxRequest request;
    request.title = Text("FRMMAIN_AUTOSAVEROTATED");
    request.text = Text("FRMMSGBOX_RESAVEIMAGES");
    request.icon = MsgIcon::Question;
    request.buttons = MsgButtons::YesNo;
    request.default_button = 1;
    if (platform::ShowMessageBox(request, window_) != MsgResult::Yes) {
      if (window_) window_->Item("mnuAutoSaveRotated")->setChecked(false);
      return;
    }
    if (!window_) return;
  }
  state_.store->ChangeLine(CfgAutoSaveRotated, on ? "1" : "0");
  opening_.ViewerSide().UpdateToolbarSaveButton(false, true);
  QToolButton* save_button = window_->Button("CmdGuardarGirada");
  if (on && save_button && save_button->isEnabled()) {
    menuGuardarGirada_Click();
    if (window_) window_->Table().ParkFocus();
  }
}

void RotationCommands::mnuPopUpSaveQi_Click(int index) {
  state_.store->ChangeLine(CfgRotatedSaveQuality, std::to_string(index));
}

void RotationCommands::CmdGuardarGirada_MouseDown(Qt::MouseButton button) {
  if (!window_) return;
  const std::string& line = state_.store->Line(CfgRotatedSaveQuality);
  for (int index = 0; index < 3; ++index)
    if (QAction* item = window_->Item("mnuPopUpSaveQi", index)) item->setChecked(line == std::to_string(index));
  if (button == Qt::RightButton)
    if (QMenu* menu = window_->Menu("mnuPopUpSaveQ")) menu->popup(QCursor::pos());
}

// ---- Rotate-all ---------------------------------------------------------------------------------

void RotationCommands::SetRotateAllMarks(int direction) {
  if (!window_) return;
  // Unchecking first: the items of each pair sit in one exclusive group.
  const struct {
    const char* item;
    int direction;
  } marks[] = {{"menuGirarTodasiHorario", 1},
               {"mnuPopupRotateAll", 1},
               {"menuGirarTodasAntiHorario", 2},
               {"mnuPopupRotateAllCounter", 2}};
  for (const auto& mark : marks)
    if (mark.direction != direction) window_->Item(mark.item)->setChecked(false);
  for (const auto& mark : marks)
    if (mark.direction == direction) window_->Item(mark.item)->setChecked(true);
}

void RotationCommands::RotateAllToggle(bool clockwise, bool checked) {
  if (!window_) return;
  ViewerGlobals& viewer = *state_.viewer;
  if (viewer.PageChangeBusy) {
    // The trigger has moved the marks already: they go back to the state
    // in force.
    const std::string& line = state_.store->Line(CfgRotateAllDirection);
    SetRotateAllMarks(line == "1" ? 1 : line == "2" ? 2 : 0);
    return;
  }
  viewer.SavedVerticalScrollRatio = 0;
  viewer.SavedHorizontalScrollRatio = 0;
  const int direction = !checked ? 0 : clockwise ? 1 : 2;
  SetRotateAllMarks(direction);
  state_.store->ChangeLine(CfgRotateAllDirection, std::to_string(direction));
  RotateAllPages(direction == 1 ? 1 : direction == 2 ? 3 : 0);
}

void RotationCommands::RotateAllPages(int target) {
  ViewerGlobals& viewer = *state_.viewer;
  if (!window_ || *state_.DocumentKind == kDocumentNone || viewer.PageChangeBusy) return;
  QPointer<frmMain> window = window_;
  viewer.PageChangeBusy = true;
  turning_all_ = true;

  // The shown pages, by the single-page turns; a turn that changes nothing
  // ends the walk.
  bool moving = true;
  const auto step = [&](bool clockwise) {
    const int before = viewer.FirstPageRotation;
    RotateShownPages(clockwise);
    moving = window && viewer.FirstPageRotation != before;
  };
  if (viewer.FirstPageRotation == 0 && target == 3) step(false);
  while (moving && (viewer.FirstPageRotation < target || (viewer.FirstPageRotation == 3 && target != 3)))
    step(true);
  while (moving && viewer.FirstPageRotation > target) step(false);
  if (!window) return;

  opening_.SetMainPointer(MousePointer::Hourglass);
  const std::string caption = opening_.Caption();
  if (!window_->m_bFullScreen) opening_.SetCaption(caption + Text("FRM1_TITLEROTATING"));
  QToolButton* turn_button = window_->Button("cmdGirarHorario");
  QToolButton* save_button = window_->Button("CmdGuardarGirada");
  SetEnabled(kTurnItems, false);
  SetEnabled({"menuGuardarGirada"}, false);
  if (turn_button) turn_button->setEnabled(false);
  if (save_button) save_button->setEnabled(false);

  // Every cached page, by quarter turns through the one walk of the cache.
  // Empty slots hold no picture and stay upright.
  for (PictureCache& slot : opening_.Viewer().Cache()) {
    if (slot.mPagNumber == -1) continue;
    std::uint8_t reached = 0;
    ApplyCachedRotation(slot.mGirada, target, slot.mPictureData, reached);
    slot.mGirada = reached;
  }

  if (!window_->m_bFullScreen) opening_.SetCaption(caption);
  opening_.SetMainPointer(MousePointer::Default);
  if (frmResources* resources = window_->Context().resources) resources->TimerCursorNull().start();
  SetEnabled(kTurnItems, true);
  if (turn_button) turn_button->setEnabled(true);
  turning_all_ = false;
  viewer.PageChangeBusy = false;
}

}  // namespace folivant
