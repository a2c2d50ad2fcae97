#pragma once
// The main window's key preview: every key pressed in frmMain, whatever
// control of the window has the focus, goes to the keyboard dispatcher
// before that control sees it, and is consumed. Keys of other windows
// (dialogs, open menus) are left alone.
//
// The dispatcher's commands are the window's menu items and steps, run
// through the command table as from the menu; what belongs to the document
// being viewed (page count, going to a page, the scroll units of the shown
// page, the folder-scan stop) comes through KeyboardViewerHooks, filled by
// the viewer once it exists. Until then those keys read "no document" and
// do nothing.
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "mainwindow/keyboard_dispatch.h"

namespace folivant {

class frmMain;

struct KeyboardViewerHooks {
  std::function<int()> document_kind;
  std::function<int()> page_count;
  // The open container's or folder's path.
  std::function<std::string()> page_list_tag;
  // Shows `page`, giving the focus holder the focus, animated.
  std::function<void(int)> go_to_page;
  std::function<void()> stop_folder_scan;
};

class MainWindowKeyboard final : public QObject, public KeyboardTarget {
 public:
  // Previews the keys of `window` for as long as both exist.
  explicit MainWindowKeyboard(frmMain& window);
  ~MainWindowKeyboard() override;

  void SetViewerHooks(KeyboardViewerHooks hooks) { hooks_ = std::move(hooks); }
  KeyboardDispatch& Dispatch() { return dispatch_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

  // KeyboardTarget
  std::string ConfigLine(int line) const override;
  void ChangeConfigLine(int line, const std::string& text) override;
  bool ItemEnabled(std::string_view item) const override;
  bool ItemChecked(std::string_view item) const override;
  void ClickItem(std::string_view item) override;
  void RemoveSelectedPages() override;
  void DeleteSelectedPageFiles() override;
  void RenameShownPages() override;
  bool MagnifierMode() const override;
  void LeaveMagnifier() override;
  bool FullScreen() const override;
  void LeaveFullScreen() override;
  void StopFolderScan() override;
  int DocumentKind() const override;
  int PageCount() const override;
  void GoToPage(int page) override;
  void GoToFirstPage() override;
  void LineJump() override;
  void ActivateBossKey() override;
  void UnloadMainWindow() override;
  bool ComicContainerOpen() const override;
  void UpdateMenuReduceMargin() override;
  bool PlayerConnected(MediaPlayer player) const override;
  void ClickButton(std::string_view button) override;
  void RefreshMediaStrip() override;
  bool ButtonHighlighted(std::string_view button) const override;
  void PauseWithEvents(double seconds) override;
  double VerticalScrollUnit() const override;
  double HorizontalScrollUnit() const override;
  double ScreenWidthTwips() const override;
  double ScreenHeightTwips() const override;
  void StepVertical(bool down, int units) override;
  void StepHorizontal(bool right, int units) override;
  bool MenuBarHidden() const override;
  void ShowMenuBarOpeningFirstMenu() override;

 private:
  // The window itself or one of its own controls.
  bool IsOwnWidget(QObject* watched) const;

  QPointer<frmMain> window_;
  KeyboardViewerHooks hooks_;
  KeyboardDispatch dispatch_{*this};
};

}  // namespace folivant
