#pragma once
// frmSearchCb: the library dialog. It restores the last result list (held
// by the run, or read from the result cache by its loading window), searches
// a folder, the local volumes or every volume for comic containers on a
// worker thread while it stays responsive, lists the results in the chosen
// sort order and hands the chosen one to the main window.
//
// Entry point for the main window's search command: ShowLibraryDialog.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/config_lines.h"
#include "app/read_write_file.h"
#include "library/library_results.h"
#include "library/library_search.h"
#include "library/result_list_order.h"
#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace folivant {

struct LibraryPreview;

// What the dialog needs of the main window and the rest of the program.
class LibraryDialogHost {
 public:
  virtual ~LibraryDialogHost() = default;
  // -1 nothing open, 1 loose images, 2 a container, 3 a PDF.
  virtual int DocumentKind() const = 0;
  // The open container's path (the page list's tag).
  virtual std::string OpenContainerPath() const = 0;
  virtual bool AlwaysOnTopChecked() const = 0;
  // The folder of the configuration file: ratings store and result cache.
  virtual std::string DataFolder() const = 0;
  // The folder picker, owned by `owner`, titled `title`, starting at
  // `start` (none when empty), without the recursive option; "" when no
  // folder was chosen.
  virtual std::string PickFolder(QWidget* owner, const std::string& title, const std::string& start) = 0;

  // Bookmarks and favourite folders, which the library shares with the main
  // window and with other running viewers through the configuration file.
  // The bound configuration file, for re-reading the shared slot lines
  // before a change; null when there is none.
  virtual const CReadWriteFile* SettingsFile() const { return nullptr; }
  // Writes the marked configuration lines to the file at once.
  virtual void WriteConfigNow() {}
  // Rebuilds the main window's bookmark items from the configuration lines.
  virtual void ActualizarBookmarks() {}
  // The main window's items menuGetBookmark(0..8): caption and whether shown.
  virtual std::vector<std::pair<std::string, bool>> BookmarkItems() const { return {}; }
  // Opens `path` in the main window at `page` (a bookmark).
  virtual void OpenDocumentAt(const std::string& path, int page) {
    (void)path;
    (void)page;
  }
};

class frmSearchCb : public QDialog {
  Q_OBJECT

 public:
  // Builds the controls; Form_Load does the rest of the opening.
  frmSearchCb(LibraryDialogHost& host, ConfigStore& store, LibraryState& state, QWidget* parent = nullptr,
              VolumeSource volumes = {});
  ~frmSearchCb() override;

  // The opening: texts, display options, the modal loading window that
  // restores the result list, the restored scope and the open container's
  // row.
  void Form_Load();
  Q_INVOKABLE void Uploadlanguage();

  // The path chosen with Open; empty when the dialog was left otherwise.
  const std::string& OpenFileSearched() const { return open_file_searched_; }

  // Rebuilds both lists from the result list.
  void WriteListfiles();
  // Inserts result `index` into both lists at its sorted place.
  void AddResultToLists(std::size_t index);

  void optGlobal_Click();
  void optLocal_Click();
  void optNoGlobal_Click();
  void cmdFolder_Click();
  // Starts a search; refused (nothing happens) while one runs.
  void cmdSearch_Click();
  void cmdStop_Click();
  void cmdAceptar_Click();
  void cmdCancelar_Click();
  void cmbOrdenar_Click();
  void chkFullPath_Click();
  void chkFileDescription_Click();
  void chkAskRating_Click();
  void chkStartManage_Click();
  void chkFiltro_Click();
  void txtfiltro_KeyUp();
  // Selection of a row: the rating combo shows its result's rating and,
  // with "Show file description" ticked, the preview shows the result.
  void listVisible_Click();
  // Open the selected result (as Open does).
  void listVisible_DblClick();
  // Deletes the selected result's file for good, after a confirmation
  // naming its full path, and drops it from the list.
  void mnuDelete_Click();
  // Renames the selected result's file through the rename window; the
  // extension stays, an existing file is never replaced.
  void mnuRename_Click();
  void cmdRemove_Click();
  void cmdRename_Click();

  // A search is under way: its walk runs, or its hits are still being
  // inserted.
  bool SearchRunning() const;

  // ---- Ratings (frm_search_cb_ratings.cpp) ----
  // The rating box was changed by the reader: the selected result takes it.
  void cmbRating_Click();
  // Context-menu item k: rating k for the selected result.
  void mnuChangeRating1_Click(int index);
  // Stores `rating` for the selected result and renews its row; false when
  // nothing was stored (no row, the same rating, or a failure, which is
  // reported).
  bool ChangeSelectedRating(std::int16_t rating);
  void cmdClearRatings_Click();
  void cmdExport_Click();
  void cmdImport_Click();
  void cmdRatingStats_Click();

  // ---- Bookmarks and favourite folders (frm_search_cb_slots.cpp) ----
  void menuGetBookmark_Click(int index);
  void menuGetBookmarkClean_Click();
  void mnuGetFavorites_Click(int index);
  void mnuSetFavorites_Click(int index);
  void mnuGetFavoritesClean_Click();

  // Controls, by their design names.
  QGroupBox* Frame1 = nullptr;
  QRadioButton* optNoGlobal = nullptr;
  QRadioButton* optLocal = nullptr;
  QRadioButton* optGlobal = nullptr;
  QLineEdit* txtPath = nullptr;
  QPushButton* cmdFolder = nullptr;
  QCheckBox* chkFiltro = nullptr;
  QLineEdit* txtfiltro = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdStop = nullptr;
  QLabel* lblBuscando = nullptr;
  QLabel* lblOrdenarPor = nullptr;
  QComboBox* cmbOrdenar = nullptr;
  QPushButton* cmdRatingStats = nullptr;
  QListWidget* listVisible = nullptr;
  QCheckBox* chkFullPath = nullptr;
  QPushButton* cmdAceptar = nullptr;
  QPushButton* cmdCancelar = nullptr;
  QGroupBox* FramePreview = nullptr;
  QLabel* PicturePreview = nullptr;
  QLabel* lblAuthor = nullptr;
  QLabel* lblDate = nullptr;
  QLabel* lblType = nullptr;
  QLabel* lblNumImages = nullptr;
  QLabel* lblAuthorInput = nullptr;
  QLabel* lblDateInput = nullptr;
  QLabel* lblTypeInput = nullptr;
  QLabel* lblNumImagesInput = nullptr;
  QLabel* lblRating = nullptr;
  QComboBox* cmbRating = nullptr;
  QLabel* ImagePreview = nullptr;
  QPushButton* cmdRemove = nullptr;
  QPushButton* cmdRename = nullptr;
  // The list's context menu: the eight ratings (codes 0-7, "mnuChangeRating1(k)";
  // the digit keys of the list trigger the same items), Rename and Delete.
  QMenu* mnuChangeRating = nullptr;
  std::array<QAction*, 8> mnuChangeRating1{};
  QAction* mnuRename = nullptr;
  QAction* mnuDelete = nullptr;
  QMenuBar* MenuBar = nullptr;
  QMenu* mnuFavorites = nullptr;
  QMenu* mnuFavoritesS = nullptr;
  std::array<QAction*, 9> mnuSetFavorites{};
  QMenu* mnuFavoritesG = nullptr;
  std::array<QAction*, 9> mnuGetFavorites{};
  QAction* mnuGetFavoritesBarra = nullptr;
  QAction* mnuGetFavoritesClean = nullptr;
  QMenu* menuGBookmark = nullptr;
  std::array<QAction*, 9> menuGetBookmark{};
  QAction* menuGetBookmarkBarra = nullptr;
  QAction* menuGetBookmarkClean = nullptr;
  QMenu* mnuSetting = nullptr;
  QAction* chkFileDescription = nullptr;
  QAction* chkStartManage = nullptr;
  QMenu* mnuRating = nullptr;
  QAction* chkAskRating = nullptr;
  QAction* cmdImport = nullptr;
  QAction* cmdExport = nullptr;
  QAction* cmdClearRatings = nullptr;
  QTimer* tmrSearch = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Closing goes through Cancel, which is refused during a search.
  void reject() override;

 private:
  void BuildControls();
  // The rating commands' connections (frm_search_cb_ratings.cpp).
  void ConnectRatingCommands();
  // The slot items of the bookmark and favourite menus and their
  // connections (frm_search_cb_slots.cpp).
  void BuildSlotMenus();
  void RefreshBookmarksMenu();
  void RefreshFavoritesMenu();
  // Stores `path` as favourite `index`, after asking before one is replaced.
  void SetFavourite(int index, const std::string& path);
  void LoadJob(class frmProgressSearchCb& progress);
  // Reads the result cache on a worker, `progress` answering meanwhile
  // (frm_search_cb_load.cpp).
  void LoadResultCacheAnswering(frmProgressSearchCb& progress);
  // What the window asks the file system for: a newer question of one
  // purpose supersedes the older (its answer never comes, so an older
  // answer never undoes a later choice); those of the others go on.
  enum AskedFor : platform::Asker::Purpose {
    kSearchFolder,
    kSetFavourite,
    kBookmark,
    kResultCache,
    kExamine,
    kDelete,
    kExport,
    kPreview
  };
  // A command's question about `path` that the command cannot go on
  // without: asked off the interface thread, the window usable and the busy
  // pointer showing meanwhile, Escape giving it up. Nothing when given up or
  // when the window went; nothing either when it did not answer, which is
  // said in the window's error box.
  template <typename Result>
  std::optional<Result> AskBusy(AskedFor purpose, const std::string& path, std::function<Result()> question) {
    setCursor(Qt::WaitCursor);
    busy_purposes_.push_back(purpose);
    QPointer<frmSearchCb> alive(this);
    const platform::Answer<Result> answer =
        platform::AwaitAnswer<Result>(asker_, purpose, path, std::string(), std::move(question), this);
    if (!alive) return std::nullopt;
    busy_purposes_.pop_back();
    if (busy_purposes_.empty()) unsetCursor();
    if (answer.DoesNotAnswer()) ShowNotAnswering(path, answer.error);
    return answer.value;
  }
  void ShowNotAnswering(const std::string& path, int error);
  // Whether the selected row is still the result at `path` (after a wait,
  // in which the window stayed usable) and no search runs.
  bool StillSelected(const std::string& path) const;
  // The purposes of the commands waiting in AskBusy, innermost last.
  std::vector<AskedFor> busy_purposes_;
  // Looks at every result not looked at yet (for the sorts by size and
  // date) off the interface thread, the busy pointer showing meanwhile;
  // false when Escape gave it up, the window went, or it did not answer
  // (which is said).
  bool ExamineResults();
  // The order the list was last built in.
  int listed_order_ = 0;
  // Asks off the interface thread whether something is at `path`, then runs
  // `there` or `missing`; a path that does not answer is said.
  void AskThere(AskedFor purpose, const std::string& path, std::function<void()> there,
                std::function<void()> missing = {});
  void ClearPreview();
  void LockForSearch(bool locked);
  void PollSearch();
  void FinishSearch();
  void SetBoxActive(QLineEdit* box, bool active);
  // Rebuilds the lists and selects the row of the result selected before.
  void RebuildKeepingSelection();
  void ChangeOptionLine(int line, bool on);
  // The width the rows are given: the widest row's, plus 10 pixels.
  void SetListHorizontalExtent(const std::vector<QString>& rows);
  QListWidgetItem* MakeRow(const QString& text, std::size_t index);
  // Preview and result actions (frm_search_cb_actions.cpp).
  void BuildResultActions();
  void UploadResultActionTexts();
  // The record index of the selected row; nullopt without a selection.
  std::optional<std::size_t> SelectedIndex() const;
  // Reads the preview of record `index` on a worker and shows it when it
  // comes, if its row is still the one selected; a newer selection
  // supersedes it. One that does not answer leaves the preview empty, as
  // a container that cannot be read does.
  void ShowPreview(std::size_t index);
  void PutPreview(const LibraryPreview& preview);
  // Keys, the right button and the pointer over the list; true when the
  // event was taken.
  bool listVisible_KeyDown(QKeyEvent* event);
  bool ListMouseEvent(QEvent* event);
  void ShowRowTooltip(const QPoint& at);
  int row_extent_ = 0;
  bool FullPath() const;
  int SortOrder() const;

  LibraryDialogHost& host_;
  ConfigStore& store_;
  LibraryState& state_;
  LibrarySearch search_;
  SortedResultList ListNoVisibleForSorting;
  // Hits taken from the walk and not yet inserted, from next_hit_ on.
  std::vector<SearchHit> pending_hits_;
  std::size_t next_hit_ = 0;
  std::string open_file_searched_;
  bool filtered_search_ = false;
  int PreviewedRow = -1;
  bool ComboUpdating = false;
  bool FilterCheckUpdating = false;
  // The window's one asker of the file system.
  platform::Asker asker_{this};
};

// Shows the library dialog modally over `owner` and returns the container
// chosen with Open, or "" (the main window's search command then opens the
// returned path at its remembered page).
std::string ShowLibraryDialog(LibraryDialogHost& host, ConfigStore& store, QWidget* owner);

}  // namespace folivant
