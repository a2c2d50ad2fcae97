#pragma once
// frmMain: the program's one main window, the frame in which every document
// is read.
//
// Every control, menu and menu item carries its name as its Qt object name,
// so other modules and tests find it with Item("MenuSiguiente") or
// findChild<QAction*>("MenuSiguiente"). A submenu is a QMenu of that name
// whose menuAction() carries the same name; its Enabled and Visible state
// is that of the action. Elements of a control array are named "Name(i)".
//
// View state lives in the menu items: for the double-page, fit, slide-show,
// full-screen, colour, margin, rotate-all, page-list, background, control-bar
// and media-strip items (and the others that mirror a configuration line)
// the QAction's checked state is the state itself; nothing else holds it.
// Items of a radio group sit in a QActionGroup (see menu_table.h). When a
// checkable item is triggered, Qt has already inverted its mark (or checked
// it in its group) by the time the triggered signal arrives; a command
// handler reads the new state from isChecked().
//
// Every menu item and button runs its command through the window's command
// table (command_table.h); command_bindings.cpp says which code each runs.
//
// frmMain's own code is split by subject over these source files:
// frm_main.cpp (controls and menus), main_window_load.cpp,
// main_window_unload.cpp, main_window_texts.cpp (captions),
// language_menus.cpp, document_commands.cpp (enable rules),
// main_window_frame.cpp (control bar and layout), main_window_full_screen.cpp,
// boss_key_and_on_top.cpp, interface_style.cpp, context_menu.cpp and
// main_window_try_me.cpp.
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/monitor_geometry.h"
#include "mainwindow/command_table.h"
#include "mainwindow/try_me_hints.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;

namespace folivant {

class CLanguage;
class CReadWriteFile;
class ControlBarSlider;
class SlideTicker;
enum class ControlBarPosition;
struct ToolbarLayout;
struct ToolbarLayoutInput;
class ConfigWriter;
class MainWindowServices;
class PageView;
class frmResources;
class MainWindowKeyboard;
class MediaStrip;
class MainWindowSidePanel;
class RememberedPlacesSource;
struct ConfigStore;
struct RunFolders;
struct RunUsage;

// Everything the window works with besides its own controls. Null members
// mean the program's own instances (configuration store, catalogue, run
// state) or, for the resource window, writer and settings file, none.
struct MainWindowContext {
  ConfigStore* store = nullptr;
  CLanguage* catalogue = nullptr;
  // The bound configuration file: read at unload to merge the counters.
  const CReadWriteFile* settings_file = nullptr;
  // The deferred configuration writer (the resource window's tmrReWriteCfg).
  ConfigWriter* writer = nullptr;
  frmResources* resources = nullptr;
  MainWindowServices* services = nullptr;
  RunUsage* usage = nullptr;
  RunFolders* folders = nullptr;
  // The document named on the command line, if any.
  std::string command_line_document;
  // Tests: the desktop clamp and the primary screen's size in twips, in
  // place of the real screens' (0 = the real size).
  std::function<std::pair<std::int64_t, std::int64_t>(std::int64_t, std::int64_t, std::int64_t,
                                                      std::int64_t)>
      desktop_clamp;
  std::int64_t screen_width = 0;
  std::int64_t screen_height = 0;
  // Tests: the monitors full screen covers, in place of the real screens'
  // (empty = the real ones).
  std::function<DisplayLayout()> display_layout;
};

class frmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the controls and menus in their design state. Form_Load (run by
  // the first show, or called directly) sets them up from the configuration.
  explicit frmMain(MainWindowContext context = {}, QWidget* parent = nullptr);
  ~frmMain() override;

  // ---- Finding controls ------------------------------------------------
  // The menu item (or submenu action) of that name; null when none.
  QAction* Item(std::string_view name) const;
  // Element `index` of a control array of menu items.
  QAction* Item(std::string_view name, int index) const;
  // The submenu of that name; null when none.
  QMenu* Menu(std::string_view name) const;
  // A toolbar or media-strip button; null when none.
  QToolButton* Button(std::string_view name) const;
  // The names of every menu item that runs a command (no submenus, no
  // separators) and of every button, for the command table.
  std::vector<std::string> CommandItemNames() const;
  std::vector<std::string> ButtonNames() const;
  // The table every command of the window runs through
  // (mainwindow/command_table.h).
  CommandTable& Table() const { return *command_table_; }
  // The items' states; false for a name the window does not have.
  bool ItemEnabled(std::string_view name) const;
  bool ItemChecked(std::string_view name) const;
  // Paints the face of button `name` in the colour of a switched-on
  // feature, or in the bar's own colour again.
  void SetButtonActive(std::string_view name, bool active);

  // Controls other than menus (object names as the member names).
  QFrame* pctTryMe = nullptr;
  QTimer* tmrTryme = nullptr;
  QLabel* lblTryMe = nullptr;
  QLabel* ImgTryMe = nullptr;
  QFrame* pct_FP = nullptr;
  QListWidget* List_FP = nullptr;
  QLabel* cmdListActions = nullptr;
  QScrollBar* VScroll1 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QFrame* pctWinamp = nullptr;
  QLabel* imgWinamp = nullptr;
  QLabel* LblWinamptitulo = nullptr;
  QFrame* frmControles = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* pctLupa = nullptr;
  QLabel* ImageLupa = nullptr;
  QTimer* timerVerImagEncoladas = nullptr;
  QWidget* cmdHaveFocus = nullptr;
  QWidget* pctImageVisible = nullptr;
  // The page picture: the page or pair drawn at the zoom (viewer/page_view.h).
  PageView* ImageVisible = nullptr;
  QLabel* ImageTrans = nullptr;
  QLabel* ImageTransB = nullptr;
  QLabel* ImageTransC = nullptr;
  QFrame* pctNumeroImagen = nullptr;
  QLabel* lblNumeroImagen = nullptr;

  // ---- Public variables -------------------------------------------------
  // The pages of the open list come from more than one folder (set when the
  // side page list is filled): rows and extracted names carry the folder.
  bool b_show_last_folder = false;
  long XInit = 0;
  long Yinit = 0;
  bool bMoved = false;
  bool bMovedX = false;
  bool bPassed = false;
  bool pct_FPVisible = false;
  bool m_bFullScreen = false;
  bool m_bPasandoAFullScreen = false;
  // A full-screen switch runs, from its start to its last step.
  bool m_bSwitchingFullScreen = false;
  std::string m_sOpenFileSearched;
  bool m_bModoZoom = false;
  long MaxFormTitle = 0;

  // ---- State shared by the window's own parts ----------------------------
  bool ControlBarSliding = false;
  bool PointerNearControlBar = false;
  long m_lMenuBarHeight = 1;  // twips
  bool m_bBossKeyActive = false;
  QIcon m_hIconBig;  // the window's large and small icons
  QIcon m_hIconSmall;
  long m_lSavedLeft = 0;  // twips, geometry before full screen
  long m_lSavedTop = 0;
  long m_lSavedWidth = 0;
  long m_lSavedHeight = 0;
  bool m_bLoading = false;
  bool m_bListBusy = false;
  bool m_bListSettled = true;
  // The menu bar is being shown or hidden; it is being shown for a lone Alt
  // (the first menu then opens).
  bool m_bChangingMenuBar = false;
  bool m_bMenuByAltKey = false;
  // The window was maximised when full screen was entered.
  bool m_bWasMaximised = false;

  // What full screen asks of the document view; while a member is empty
  // there is no view: no badge text.
  struct FullScreenViewHooks {
    std::function<std::string()> page_badge_text;
  };
  FullScreenViewHooks full_screen_view;
  // Twips per unit of the page's scroll bar of that orientation; 0 or less
  // when the page on view does not scroll that way. The document side sets
  // it while it exists; without it nothing scrolls (0). Full screen, the
  // keyboard, the wheel and the side panel all read it here.
  std::function<double(Qt::Orientation)> scroll_unit;
  double ScrollUnit(Qt::Orientation orientation) const { return scroll_unit ? scroll_unit(orientation) : 0.0; }
  // The side list's left edge is being dragged (mainwindow/main_window_side_panel.h).
  bool m_bResizingPageList = false;

  // ---- Life cycle (main_window_load.cpp, main_window_unload.cpp) ---------
  // Sets the window up from the configuration lines; runs once.
  void Form_Load();
  bool IsLoaded() const { return loaded_; }
  // Re-reads the double-page arrangement items from their lines.
  void Form_Activate();
  void Form_GotFocus();
  void Form_LostFocus();
  // Saves the state, writes the configuration, removes this run's temporary
  // files and ends the program. Runs once; closing the window runs it.
  void Form_Unload();
  bool IsUnloaded() const { return unloaded_; }
  // Set by the opening side while it exists. While a document is being
  // opened, keeps `then` to run once that open has ended and returns true;
  // otherwise false. A close waits for the open under way, which runs the
  // event loop and fills the work folders the unload deletes.
  std::function<bool(std::function<void()> then)> after_opening;
  // Waits for what the container back-ends run beside the viewer, before
  // the unload deletes the folders they work in.
  std::function<void()> finish_container_work;
  // The exit command: closes the window, which unloads it.
  void MenuSalir_Click();

  // ---- Texts (main_window_texts.cpp) -------------------------------------
  // Puts the active language into every caption and tooltip, with the
  // shortcut labels of the commands.
  Q_INVOKABLE void Uploadlanguage();
  // Captions of the two margin items; the margin shortcut's label goes to
  // the item that the shortcut would act on.
  void UpdateMenuReduceMargin();
  // The caption of MenuUnaImagen ("open picture", or "add picture" while
  // loose pictures are shown), rewritten also when a document starts.
  void CaptionOpenImageItem();
  // The caption of menuListFPExtraerDirect with the quick-extraction folder,
  // rewritten also when the extraction dialog changes that folder.
  void CaptionDirectExtractItem();

  // ---- Recent documents (main_window_load.cpp) ------------------------------
  // Puts `a_sRuta` at the top of the ten recent documents (dropping an
  // equal entry) unless the reader chose not to record them, and rebuilds
  // the recent menu. The lines change in memory with their changed flags;
  // the deferred writer merges them into the file.
  void AñadirReciente(const std::string& a_sRuta);
  // Empties the ten recent documents (whatever another instance stored)
  // and writes them at once; the menu shows none (document_list_menus.cpp).
  void ClearRecentFiles();
  // The configuration writer's tick, called at once by the commands that
  // write their lines immediately.
  void RunConfigWriterNow();

  // ---- Language items (language_menus.cpp) --------------------------------
  void mnuCheco_Click();
  void mnuAleman_Click();
  void mnuIngles_Click();
  void mnuespañol_Click();
  void mnuFrances_Click();
  void mnuItaliano_Click();
  void mnuHolandes_Click();
  void mnuportugues_Click();
  void mnuSerbio_Click();
  // A language item chosen: switches to `language` unless it is the one in
  // use already (the checked item of the group chosen again).
  void MenuLanguage_Click(int language);
  // The item of a language index (0-8); null for any other index.
  QAction* LanguageItem(int language) const;

  // ---- Enable rules (document_commands.cpp) ---------------------------------
  // Enables the commands that a document needs, by the kind of document now
  // shown (DocumentKind): run when viewing of a document starts.
  void EnableDocumentCommands();
  // Puts them back as at a start with no document, once none is shown.
  void DisableDocumentCommands();
  // The double-page dependants follow menuDoublePage.
  void UpdateDoublePageDependants();

  // ---- Media-strip modes -----------------------------------------------------
  // Each checks its item alone and stores the mode in its line; the player
  // search and the strip itself belong to the media-player control.
  void mnuWinampNone_Click();
  void mnuWinampAutohide_Click();
  void mnuWinampAutohideEvents_Click();
  void mnuWinampVisible_Click();

  // ---- Called here, specified with their own commands ------------------------
  // Applies an interface style (menus, colours, fonts of the list and labels)
  // and stores it in its line. ChangeBackColour gives the page the style's
  // own background; otherwise the page keeps line CfgBackColour's. With the
  // automatic background on and a document open the page is left alone.
  void UpdateCustomizedConf(int NewType, bool ChangeBackColour);
  // Rebuilds the captions and visibility of both bookmark arrays and of
  // menuBorrarBookmarks from the slot lines in memory
  // (document_list_menus.cpp).
  void ActualizarBookmarks();
  // Enters or leaves full screen (main_window_full_screen.cpp).
  void menuFullScreen_Click();
  // Whole layout of the window.
  void Form_Resize();

  // ---- Caption, boss key, always on top (boss_key_and_on_top.cpp) ----------
  // Hides the reading at once: the slide show stops, full screen ends, the
  // page area is hidden, the window is minimised with a neutral icon and
  // today's date as its caption. The next layout of the restored window
  // shows it all again.
  void ActivateBossKey();
  // Puts the window on the top level while mnuSiempreEncima is checked and
  // takes it off when unchecked (the item's mark has turned already).
  void mnuSiempreEncima_Click();
  // Rewrites the caption of the pages shown for the present zoom and room
  // (SetFrmMainCaption with PageCaption, not loading); every layout with a
  // page on view runs it. Set by the viewer while one exists.
  std::function<void()> refresh_caption;

  // ---- Frame (main_window_frame.cpp) ---------------------------------------
  // Arranges the control bar's buttons for its position (line 108) and
  // sizes the frame; lays the window out again.
  void LayoutToolbar();
  // Shows the save-rotated-page button only for loose pictures without
  // automatic saving and sets the bar's length; `bForce` applies it even
  // when the button already has that visibility, `bResize` lays the window
  // out again after a change.
  void UpdateToolbarSaveButton(bool bForce, bool bResize);
  // The page area leaves room for the control bar: it is pinned and shown
  // (before the first document the bar is not shown and takes none).
  bool ControlBarTakesRoom() const;
  // Writes the full-screen page-number badge and places it at the bottom
  // right of the page area; shows it unless `b_no_hacer_visible` or line 27
  // says never, and with line 27 "2" starts the timer that hides it.
  void SetFullScreenNumeroImagen(const std::string& text, bool b_no_hacer_visible);
  // Slide the control bar into and out of view, a step per tick; each step
  // looks again at PointerNearControlBar and ControlBarPinned. No slide-out
  // while the bar is pinned or a hint blinks.
  void SacarfrmControles();
  void MeterfrmControles();
  // The slides of the control bar (their state machine).
  ControlBarSlider& Slides();
  // The slides' ticks come from `clock` instead of the window's timer while
  // it is set (tests step them by hand); null goes back to the timer.
  void SetControlBarClock(SlideTicker* clock);
  // The auto-hide items: line 7 "1" (always) or "2" (only in full screen),
  // "0" when the item is unchecked; the bar slides when its pinned state
  // changes.
  void mnuBloquearBarra_Click();
  void mnuBloquearBarraSoloFullScreen_Click();
  // The position items: line 108 = `value` ("0" left, "1" right, "2" top),
  // both menus' marks, the toolbar laid out at the new edge, and an
  // auto-hiding bar slid out of view there.
  void SetControlBarPosition(const char* value);

  // ---- Interface style and context menu (interface_style.cpp,
  // context_menu.cpp) ----------------------------------------------------------
  // Gives the menu bar and every menu of the window the colours and font of
  // interface style `style` (0, or a style outside 0-6: the system's menus)
  // and makes it the active menu style; the two pop-up menus stay hidden.
  void ApplyMenuStyle(int style);
  // The active menu style (0: the system's menus).
  int MenuStyle() const { return menu_style_; }
  // Copies the main menu's states into the context menu mnuPopup and pops
  // it up at the pointer; returns when it closes, after a chosen item ran.
  void ShowContextMenu();
  // The page view's side of a style change: the page background (window,
  // viewport, page and magnifier) and the redraw of the open pages. The
  // reading commands set them; without them the window colours those
  // controls itself and redraws nothing.
  std::function<void(std::uint32_t colour)> set_page_back_colour;
  std::function<void()> refresh_pages;
  // ---- Full screen (main_window_full_screen.cpp) ---------------------------
  // Enters (true) or leaves full screen: a frameless window over the area
  // the monitors give, without scroll bars, side list or menu bar; leaving
  // gives back the rectangle, the maximised state and all of that.
  void SetFullScreen(bool on);
  // Hides or shows the menu bar's menus (and the bar with them); shown for
  // a lone Alt (m_bMenuByAltKey), the first menu opens.
  void SetMenuBarHidden(bool hide);
  // The lone Alt in full screen: the menu bar comes back with the first
  // menu open.
  void ShowMenuBarByAltKey();
  // The full-screen submenu's items.
  void MenuFullScreenMultiMonitor_Click();
  void mnuInitFullScreen_Click();
  void menuVerNumeroPagNo_Click();
  void menuVerNumeroPagYes_Click();
  void menuVerNumeroPagAuto_Click();
  // ---- "Try me!" hints (main_window_try_me.cpp) ---------------------------
  // Starts hint `NumBoton` (1 double page, 2 colour improvement, 3 page
  // transitions): the bar, when it hides, is called into view, and the box
  // blinks beside the feature's button. Only with the bar on the left and
  // while no hint runs.
  void TryMe(int NumBoton);
  // Ends a running hint without recording anything.
  void StopAllTrymeTemp();
  // The command of feature `n` was used: while a hint blinks, the feature
  // is recorded as tried (line 224 + n), and its own hint ends.
  void AcknowledgeTryMe(int n);
  // tmrTryme's tick: the next step of the running hint.
  void tmrTryme_Timer();
  const TryMeHints& TryMeState() const { return try_me_; }

  // The context this window was built with (defaults filled in).
  const MainWindowContext& Context() const { return context_; }

  // The key preview of the window (mainwindow/main_window_keyboard.h).
  MainWindowKeyboard& Keyboard() const { return *keyboard_; }

  // The side page-list panel: showing, hiding, docking and its edge drag.
  MainWindowSidePanel& SidePanel() const { return *side_panel_; }

  // The media strip: its buttons, modes, timers and the players it drives
  // (media/media_strip.h).
  MediaStrip& Media() const { return *media_strip_; }

  // Turns off (false) or back on the taking of dropped files by the window
  // and its page and list controls, around a modal dialog.
  void SetDropping(bool on);
  // Set by the document side while it exists: opens the files and folders
  // dropped on the window, in the order of the drop (main_window_drop.cpp).
  std::function<void(const std::vector<std::string>& files)> drop_files;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  // Drops of local files and folders on the window and on the page and
  // list controls that take drops (main_window_drop.cpp).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void CreateMediaStrip();
  // Frame helpers (main_window_frame.cpp): the bar's position line, the edge
  // a right-hand bar stands against (twips), the viewport, scroll bars and
  // badge for a client area of the given pixels, the toolbar's inputs and
  // the placing of its result.
  ControlBarPosition BarPosition() const;
  std::int64_t RightEdgeTwips() const;
  void ArrangeClientArea(int client_width, int client_height);
  ToolbarLayoutInput ToolbarInput() const;
  void ApplyToolbarLayout(const ToolbarLayout& layout, bool place_buttons);
  // The control bar stays in view: not hidden always, nor only in full
  // screen while `full_screen`.
  bool ControlBarPinnedWhen(bool full_screen) const;
  void PlacePageBadge();
  // Full-screen helpers: the two halves of the switch, the menu bar's
  // height while it is shown over the frameless window, the badge's
  // hiding timer, the monitors.
  void EnterFullScreen();
  void LeaveFullScreen();
  void ActivateAfterNewFrame();
  void MeasureMenuBarHeight();
  void StartBadgeHidingTimer();
  DisplayLayout Monitors() const;
  // The layout of a restored window after the boss key: the page area,
  // the program's icons and, with nothing open, the program's caption.
  void EndBossState();
  void ApplyControlBarLock(const char* item, const char* other, const char* value);
  // The hint box beside the button of `hint`, hidden; its end.
  void PlaceTryMeBox(int hint);
  void EndTryMe();
  void BuildMenus();
  void RegisterAction(const std::string& name, QAction* action);
  // Language item click: `language` 0-8.
  void LanguageItem_Click(int language);
  // Checks the item of `language` (English for an index outside 0-8) and
  // clears the eight others, without switching anything.
  void CheckLanguageItemAlone(int language);
  // The tag of the page list: the open container's or folder's path.
  std::string PageListTag() const;
  // Gives the window the common form font of the resource window.
  void ApplyCommonFormFont();
  // Applies a media-strip mode item: checks it alone and stores `mode`.
  void SetMediaBarMode(const char* item, int mode);
  void ApplyMenuStatesFromLines(bool second_block);
  void ApplyDoublePageArrangementFromLines();
  void BuildRecentMenu();
  void RestoreGeometry();
  // cmdFilter in the active colour while the colour improvement is on.
  void PaintFilterButton();
  // Unload steps: geometry, document to resume, counters, temporary files.
  // The geometry is also stored by every layout of the normal window.
  void SaveWindowGeometry();
  void SaveDocumentToResume();
  void MergeCountersWithFile();
  void WriteConfigurationNow();
  void RemoveTemporaryFiles();
  // The deferred configuration writer; null when there is none.
  ConfigWriter* Writer() const;

  MainWindowContext context_;
  // The store's remembered folders as the file dialogs' recent places.
  std::unique_ptr<RememberedPlacesSource> remembered_places_;
  CommandTable* command_table_ = nullptr;  // a child of the window
  std::unique_ptr<CommandTable::Scope> window_bindings_;
  MainWindowKeyboard* keyboard_ = nullptr;  // a child of the window
  MainWindowSidePanel* side_panel_ = nullptr;  // a child of the window
  // Goes before the controls it is handed (a member, not a child).
  std::unique_ptr<MediaStrip> media_strip_;
  std::unordered_map<std::string, QAction*> actions_;
  std::unordered_map<std::string, QMenu*> menus_;
  std::unordered_map<std::string, QToolButton*> buttons_;
  bool applying_language_check_ = false;
  bool switching_language_from_menu_ = false;
  bool loaded_ = false;
  bool unloaded_ = false;
  bool badge_timer_connected_ = false;
  int menu_style_ = 0;
  struct BarSlides;
  std::shared_ptr<BarSlides> bar_slides_;
  TryMeHints try_me_;
};

}  // namespace folivant
