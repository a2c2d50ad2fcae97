#pragma once
// The folder model behind the program's open and save dialogs and its
// folder pickers: a tree of folders and files named by the file system's
// bytes, as Qt's file-system model is a tree of paths. A list view shows one
// folder (setRootIndex on SetRootPath's index); a tree view shows folders
// and reads each as it is expanded (fetchMore).
//
// Folders are read off the interface thread (folder_reader.h): asking for
// one returns at once, and its rows arrive sorted, appended in steps that
// each take a small part of the interface thread's time. A folder read
// before shows its rows at once and is read again in the background. The
// folder shown and every folder fetched in a tree are followed: an entry
// made or removed there comes or goes within a second, as row inserts and
// removals, so selections and scroll positions stay. Hidden entries (names
// starting with "."), a name filter and files left out for a picker are
// applied to what was read, without reading again.
//
// Columns: name, size, type, date modified; rows in the order of sort(),
// folders always first (by name ascending until sorted otherwise). The
// name's tooltip is the name written so that names showing alike differ
// (EscapedText). The header and type texts are Qt's own, translated as
// they are asked for, so a view repainted after a language switch shows the
// new language.
//
// An entry that leads to a mount that has not answered for it yet (a link,
// a mount point) is listed by its name, its type "Not answering", and
// disabled: it may be a folder or a file, so it is neither chosen nor
// entered until its answer fills the row in.
//
// The model is in the middle of a change while it emits its row signals:
// a slot connected to them queues what it would change in the model.
#include <QAbstractItemModel>
#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_node.h"
#include "platform/file_dialog/row_pump.h"
#include "platform/file_dialog/row_order.h"

class QSocketNotifier;

namespace folivant::platform {

class FolderNodeReader;
struct FolderRead;

class FolderModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn = 0, kSizeColumn, kTypeColumn, kModifiedColumn, kColumnCount };
  enum class Kind { File = 0, Folder = 1 };
  // The row's path as the file system's bytes (a QByteArray).
  static constexpr int kPathBytesRole = Qt::UserRole + 40;
  // The row's Kind, as an int: a folder also through a symbolic link.
  static constexpr int kKindRole = Qt::UserRole + 41;

  explicit FolderModel(QObject* parent = nullptr);
  ~FolderModel() override;

  // Shows the folder `path` (absolute bytes; "." and ".." are taken by their
  // text) and gives its index at once, an invalid one for a relative path.
  // Its rows arrive later (FolderLoaded); a folder read before keeps its
  // rows meanwhile. The folders on the way to it are shown even if hidden.
  QModelIndex SetRootPath(const std::string& path);
  const std::string& RootPath() const { return root_path_; }
  // Whether the folder shown (the root) is on view to the reader, so that
  // its reads go ahead of the other questions waiting on its mount
  // (folder_reader.h Show): on unless set otherwise. A model that reads
  // folders for suggestions (a completer's) sets it off.
  void SetRootOnView(bool on_view);

  // The index of `path` when the model holds it and shows it, else invalid.
  QModelIndex Index(const std::string& path) const;
  std::string Path(const QModelIndex& index) const;
  bool IsFolder(const QModelIndex& index) const;

  // Whether the rows of `path` are still on their way: it is being read, or
  // its rows are still arriving.
  bool IsLoading(const std::string& path) const;

  // Why `path` could not be read when it was last read (the system's
  // reason, e.g. "Permission denied", or that its file system does not
  // answer); empty when it was read or was not yet.
  QString ReadError(const std::string& path) const;

  // Files shown: those passing `patterns` (";"-separated globs, as the
  // dialogs' filters; "*.*" passes every file). Empty shows every file.
  void SetNameFilter(const std::string& patterns);
  // Entries whose names start with "." (off at first).
  void SetShowHidden(bool show);
  bool ShowHidden() const { return show_hidden_; }
  // Files besides folders (on at first; the pickers show folders only).
  void SetShowFiles(bool show);

  // How often a folder followed without a watch (none was to be had) is
  // looked at: its stamp is taken off the interface thread, and its entries
  // are read again when the stamp changed, or once a minute whatever it
  // says (a file's size or date changing leaves the folder's stamp as it
  // was). Two seconds unless set otherwise.
  void SetPollInterval(std::chrono::milliseconds interval);

  // Stops following a folder fetched in a tree (its branch was collapsed):
  // fetching it again reads it again and follows it.
  void StopFollowing(const QModelIndex& folder);

  // Makes the folder `name` (bytes) in `parent` and gives its row, an
  // invalid index when it is not shown (hidden). On failure: an invalid
  // index and the system's reason in `reason`. It waits for the folder's
  // mount: the dialogs make a folder in the three steps below, the middle
  // one off the interface thread.
  QModelIndex NewFolder(const QModelIndex& parent, const std::string& name, QString* reason);

  // Why the folder `name` cannot be made in `parent`, before asking the
  // file system (a parent that is no folder, a name that is no name): an
  // errno value, 0 when it may be tried.
  int NewFolderRefused(const QModelIndex& parent, const std::string& name) const;
  // Why `name` (bytes) cannot name a folder to make: EINVAL for an empty
  // name, "." or "..", or one holding "/" or NUL; 0 when it may be tried.
  static int FolderNameRefused(const std::string& name);
  // Makes the folder `path` and reads its time: the step that waits on the
  // mount, for a worker. Touches no model.
  struct MadeFolder {
    int error = 0;  // errno value when it was not made
    std::int64_t modified_ns = 0;
  };
  static MadeFolder MakeFolder(const std::string& path);
  // Shows the folder `name` that MakeFolder made in `parent` and gives its
  // row, an invalid index when it is not shown (hidden).
  QModelIndex AddMadeFolder(const QModelIndex& parent, const std::string& name, const MadeFolder& made);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 signals:
  // Every row of `path` (bytes) is present, or its read failed.
  void FolderLoaded(const QByteArray& path);

 private:
  FolderNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOfFolder(const FolderNode* folder) const;
  FolderNode* Find(const std::string& path) const;
  static FolderNode* Child(const FolderNode* folder, const std::string& name);
  static std::string PathOf(const FolderNode* node);
  static FolderChildren& Contents(FolderNode* folder);
  bool Reachable(const FolderNode* folder) const;

  // `only_if_changed`: the read comes back unchanged, without entries,
  // when the folder's stamp is as it was at its last read.
  void Read(FolderNode* folder, bool again_if_reading, bool only_if_changed = false);
  void Adopt(FolderRead& read);
  void ApplyListing(FolderNode* folder, FolderRead& read, bool announce = true);
  void UpdateFollowing(FolderNode* folder);

  bool Passes(FolderNode* node) const;
  // Brings the rows of `folder` to what the filters and the order ask:
  // removals at once, inserts in steps (row_pump.h).
  void Sync(FolderNode* folder);
  // The rows of `folder` reached their target: it is announced loaded.
  void Filled(FolderNode* folder);
  void ResyncAll();
  void InsertRows(FolderNode* folder, std::size_t at, FolderNode* const* nodes, std::size_t count);
  void RemoveRows(FolderNode* folder, std::size_t first, std::size_t last);
  // Shows a node that passes at its place among the rows.
  void ShowNow(FolderNode* node);
  // Adds a node made by the model itself to its folder's entries, at its
  // place by name.
  FolderNode* Place(FolderNode* folder, std::unique_ptr<FolderNode> node);
  void Pin(FolderNode* node);
  // Takes a node out of its folder's entries and rows, and lets go of it.
  void Drop(FolderNode* node);
  // Takes the rows of nodes out of their folder, then lets go of them.
  void LetGo(FolderNode* folder, std::vector<std::unique_ptr<FolderNode>> nodes);
  // Lets go of nodes no longer listed: stops following them and what they
  // hold.
  void Release(std::vector<std::unique_ptr<FolderNode>> nodes);
  template <typename Fn>
  void ForEachFolder(FolderNode* folder, Fn&& fn);

  // Emits FolderLoaded for the folders that got all their rows, once the
  // model is consistent.
  void FlushLoaded();
  void WatchEvents();
  void RefreshChanged();
  void Poll();

  std::unique_ptr<FolderNode> top_;  // the invisible parent of "/"
  FolderNode* root_ = nullptr;
  std::string root_path_;
  bool root_on_view_ = true;
  std::unique_ptr<FolderNodeReader> reader_;
  QSocketNotifier* notifier_ = nullptr;

  RowOrder order_;
  std::string name_filter_;
  std::uint32_t filter_generation_ = 1;
  bool show_hidden_ = false;
  bool show_files_ = true;

  // Inserts the rows of folders read, a step at a time.
  RowPump pump_;
  // Folders that changed, read again once a burst of changes settles.
  std::vector<std::string> changed_;
  bool all_changed_ = false;
  QTimer refresh_timer_;
  QTimer poll_timer_;
  std::uint32_t sync_mark_ = 0;
  std::vector<QByteArray> loaded_;

  mutable QIcon folder_icon_;
  mutable QIcon file_icon_;
};

}  // namespace folivant::platform
