#pragma once
// The main window's commands that turn pages and write turned pages back:
// one quarter turn of the shown pages (menuGirarHorario,
// menuGirarAntihorario, the toolbar's cmdGirarHorario: right button
// anticlockwise), saving them over their files (menuGuardarGirada, the
// toolbar's CmdGuardarGirada, whose mouse press also ticks the save quality
// items and, with the right button, opens their menu), the quality items
// (mnuPopUpSaveQi), automatic saving (mnuAutoSaveRotated) and the two
// rotate-all toggles with their context-menu mirrors.
//
// A page's turn lives in its cache slot. Only loose picture files are ever
// written, through SavePagePicture (same-folder temporary, synced and
// renamed); pages of containers and PDFs, and placeholders of unreadable
// files, are never written.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "containers/page_list_control.h"
#include "imaging/viewing_state.h"

class QImage;

namespace folivant {

class MainWindowOpening;
class frmMain;

class RotationCommands final : public QObject {
 public:
  RotationCommands(frmMain& window, MainWindowOpening& opening, const PageListControl& pages,
                   ViewingState state);
  ~RotationCommands() override;

  // One quarter turn of the shown page (and the second page of a pair).
  void menuGirarHorario_Click() { RotateShownPages(true); }
  void menuGirarAntihorario_Click() { RotateShownPages(false); }
  // Writes the turned shown pages over their files.
  void menuGuardarGirada_Click();
  // The rotate-all toggles: `checked` is the state the item asks for.
  void RotateAllToggle(bool clockwise, bool checked);
  void mnuAutoSaveRotated_Click();
  void mnuPopUpSaveQi_Click(int index);
  // A mouse button pressed on the toolbar's save button.
  void CmdGuardarGirada_MouseDown(Qt::MouseButton button);
  // Recomputes whether the save controls are enabled.
  void UpdateSaveControls();

 private:
  void RotateShownPages(bool clockwise);
  // Brings the shown page and every cached page to `target` (0, 1 or 3).
  void RotateAllPages(int target);
  void SaveRotatedPage(int page, const QImage& picture, int& rotation);
  // The picture to write for a shown page: the cached picture, or with the
  // colour improvement on, the page reloaded unfiltered and turned by
  // `rotation` less the turns already in its file. False: nothing to write.
  bool PictureToSave(int slot, int page, int rotation, QImage& picture);
  void SetRotateAllMarks(int direction);
  void SetEnabled(const std::vector<const char*>& items, bool enabled);
  bool Checked(const char* item) const;
  std::string Text(const char* key) const;

  QPointer<frmMain> window_;
  MainWindowOpening& opening_;
  const PageListControl& pages_;
  ViewingState state_;
  // Set while rotate-all turns the pages: its quarter turns are a view of
  // the document and are never saved automatically.
  bool turning_all_ = false;
};

}  // namespace folivant
