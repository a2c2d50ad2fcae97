#include "platform/file_dialog/folder_model.h"

#include <QApplication>
#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <QStyle>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/file_pattern.h"
#include "platform/path_parts.h"
#include "platform/file_dialog/folder_reader.h"
#include "platform/file_dialog/folder_texts.h"
#include "platform/file_dialog/folder_watch.h"
#include "platform/file_dialog/listed_entries.h"
#include "platform/file_dialog/listing_merge.h"
#include "platform/shown_text.h"
#include "platform/fs_fault.h"

namespace folivant::platform {
namespace {

// A folder whose rows change in more separate runs than this (a filter
// that hides every other file) has its rows replaced as a whole, which the
// views take far faster than thousands of single moves.
constexpr std::size_t kMaxRuns = 64;
// A burst of changes settles this long before its folders are read again.
constexpr int kSettleMs = 100;
// A folder followed that has no watch (none was to be had) is looked at
// this often: its stamp is taken off the interface thread, and its entries
// are read again only when the stamp changed, so a large folder left as it
// is costs one stat a look rather than a read of every entry.
constexpr int kPollMs = 2000;
// ...and read again this long after its last read whatever its stamp says:
// a file's size or date changing does not change its folder's stamp.
constexpr std::chrono::seconds kReadAnyway(60);

// The names of an absolute path below the root, "." and ".." taken by their
// text as AbsolutePath resolves them; false for a relative path, which names
// none of the model's folders (the program's current folder is not the
// reader's).
bool PathParts(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path.starts_with('/')) return false;
  const std::string resolved = AbsolutePath(path, DotNames::kResolved);
  for (std::size_t start = 1; start < resolved.size();) {
    std::size_t end = resolved.find('/', start);
    if (end == std::string::npos) end = resolved.size();
    parts.emplace_back(resolved, start, end - start);
    start = end + 1;
  }
  return true;
}

bool Followed(const FolderChildren& contents) { return contents.followed_as_root || contents.followed_in_tree; }

}  // namespace

FolderModel::FolderModel(QObject* parent)
    : QAbstractItemModel(parent),
      pump_([this](FolderNode* folder, std::size_t at, FolderNode* const* nodes,
                   std::size_t count) { InsertRows(folder, at, nodes, count); },
            [this](FolderNode* folder) { Filled(folder); }, [this] { FlushLoaded(); }) {
  top_ = std::make_unique<FolderNode>();
  top_->folder = true;
  FolderChildren& top = Contents(top_.get());
  top.read = true;
  auto root = std::make_unique<FolderNode>();
  root->parent = top_.get();
  root->name = "/";
  root->name_hash = NameHash(root->name);
  root->shown = QStringLiteral("/");
  root->folder = true;
  root->pinned = true;
  root->rank = kRankStep;
  root->row = 0;
  top.rows.push_back(root.get());
  top.all.push_back(std::move(root));

  reader_ =
      std::make_unique<FolderNodeReader>(this, [this](const std::shared_ptr<FolderRead>& read) { Adopt(*read); });
  const int watch = reader_->Watch().Descriptor();
  if (watch >= 0) {
    notifier_ = new QSocketNotifier(watch, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { WatchEvents(); });
  }
  refresh_timer_.setSingleShot(true);
  refresh_timer_.setInterval(kSettleMs);
  connect(&refresh_timer_, &QTimer::timeout, this, [this] { RefreshChanged(); });
  poll_timer_.setInterval(kPollMs);
  connect(&poll_timer_, &QTimer::timeout, this, [this] { Poll(); });
}

// Reads still running are not waited for: the reader lets them go.
FolderModel::~FolderModel() {
  delete notifier_;
  notifier_ = nullptr;
  reader_.reset();
}

// --- Nodes and paths -------------------------------------------------------

FolderNode* FolderModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<FolderNode*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderModel::IndexOfFolder(const FolderNode* folder) const {
  if (folder == top_.get()) return {};
  return createIndex(folder->row, 0, const_cast<FolderNode*>(folder));
}

FolderChildren& FolderModel::Contents(FolderNode* folder) {
  if (!folder->contents) folder->contents = std::make_unique<FolderChildren>();
  return *folder->contents;
}

FolderNode* FolderModel::Child(const FolderNode* folder, const std::string& name) {
  if (!folder->contents) return nullptr;
  for (const auto& child : folder->contents->all) {
    if (child->name == name) return child.get();
  }
  return nullptr;
}

FolderNode* FolderModel::Find(const std::string& path) const {
  std::vector<std::string> parts;
  if (!PathParts(path, parts)) return nullptr;
  FolderNode* node = top_->contents->all.front().get();
  for (const std::string& part : parts) {
    node = Child(node, part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

std::string FolderModel::PathOf(const FolderNode* node) {
  // The root's parent is the invisible top, which has none.
  if (node->parent == nullptr || node->parent->parent == nullptr) return "/";
  return AddTrailingBackslash(PathOf(node->parent)) + node->name;
}

bool FolderModel::Reachable(const FolderNode* folder) const {
  for (; folder != top_.get(); folder = folder->parent) {
    if (folder->row < 0) return false;
  }
  return true;
}

template <typename Fn>
void FolderModel::ForEachFolder(FolderNode* folder, Fn&& fn) {
  if (!folder->contents) return;
  fn(folder);
  for (const auto& child : folder->contents->all) {
    if (child->contents) ForEachFolder(child.get(), fn);
  }
}

// --- What is asked of the model ---------------------------------------------

QModelIndex FolderModel::SetRootPath(const std::string& path) {
  std::vector<std::string> parts;
  if (!PathParts(path, parts)) return {};
  FolderNode* old_root = root_;
  if (old_root != nullptr) {
    Contents(old_root).followed_as_root = false;
    UpdateFollowing(old_root);
  }
  // The folders on the way, made where no read has listed them yet.
  std::vector<FolderNode*> chain{top_->contents->all.front().get()};
  for (const std::string& part : parts) {
    FolderNode* child = Child(chain.back(), part);
    if (child == nullptr) {
      auto made = std::make_unique<FolderNode>();
      made->name = part;
      made->name_hash = NameHash(part);
      made->shown = ShownText(part);
      made->folder = true;
      made->listed = false;
      child = Place(chain.back(), std::move(made));
    }
    chain.push_back(child);
  }
  // The old way lets go of what the new one does not share, deepest first;
  // a folder no read listed goes with it, unless its own read is still on
  // its way (a read that hangs is not started twice).
  std::vector<FolderNode*> left;
  for (FolderNode* node = old_root; node != nullptr && node != top_.get(); node = node->parent) {
    if (std::find(chain.begin(), chain.end(), node) == chain.end()) left.push_back(node);
  }
  for (FolderNode* node : left) {
    node->pinned = false;
    if (!node->listed && !(node->contents && node->contents->reading)) {
      Drop(node);
    } else if (node->row >= 0 && !Passes(node)) {
      Sync(node->parent);
    }
  }
  for (FolderNode* node : chain) Pin(node);

  FolderNode* root = chain.back();
  root_ = root;
  root_path_ = PathOf(root);
  Contents(root).followed_as_root = true;
  UpdateFollowing(root);
  if (root_on_view_) reader_->Show(root_path_);
  Read(root, false);
  FlushLoaded();
  return IndexOfFolder(root);
}

void FolderModel::SetRootOnView(bool on_view) {
  root_on_view_ = on_view;
  reader_->Show(on_view ? root_path_ : std::string());
}

QModelIndex FolderModel::Index(const std::string& path) const {
  FolderNode* node = Find(path);
  if (node == nullptr || !Reachable(node)) return {};
  return createIndex(node->row, 0, node);
}

std::string FolderModel::Path(const QModelIndex& index) const {
  const FolderNode* node = NodeOf(index);
  return node != nullptr ? PathOf(node) : std::string();
}

bool FolderModel::IsFolder(const QModelIndex& index) const {
  const FolderNode* node = NodeOf(index);
  return node != nullptr && node->folder;
}

bool FolderModel::IsLoading(const std::string& path) const {
  const FolderNode* node = Find(path);
  return node != nullptr && node->contents && (node->contents->reading || node->contents->inserts_pending);
}

QString FolderModel::ReadError(const std::string& path) const {
  const FolderNode* node = Find(path);
  if (node == nullptr || !node->contents || node->contents->error == 0) return {};
  return FolderReadReason(node->contents->error);
}

void FolderModel::SetNameFilter(const std::string& patterns) {
  if (patterns == name_filter_) return;
  name_filter_ = patterns;
  ++filter_generation_;
  ResyncAll();
}

void FolderModel::SetShowHidden(bool show) {
  if (show == show_hidden_) return;
  show_hidden_ = show;
  ResyncAll();
}

void FolderModel::SetShowFiles(bool show) {
  if (show == show_files_) return;
  show_files_ = show;
  ResyncAll();
}

void FolderModel::SetPollInterval(std::chrono::milliseconds interval) {
  poll_timer_.setInterval(static_cast<int>(interval.count()));
}

void FolderModel::StopFollowing(const QModelIndex& folder) {
  FolderNode* node = NodeOf(folder);
  if (node == nullptr || !node->contents) return;
  node->contents->followed_in_tree = false;
  UpdateFollowing(node);
}

QModelIndex FolderModel::NewFolder(const QModelIndex& parent, const std::string& name, QString* reason) {
  int error = NewFolderRefused(parent, name);
  MadeFolder made;
  if (error == 0) {
    made = MakeFolder(AddTrailingBackslash(Path(parent)) + name);
    error = made.error;
  }
  if (error != 0) {
    if (reason != nullptr) *reason = SystemReason(error);
    return {};
  }
  if (reason != nullptr) reason->clear();
  return AddMadeFolder(parent, name, made);
}

int FolderModel::NewFolderRefused(const QModelIndex& parent, const std::string& name) const {
  const FolderNode* folder = NodeOf(parent);
  if (folder == nullptr || !folder->folder) return ENOTDIR;
  return FolderNameRefused(name);
}

int FolderModel::FolderNameRefused(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return EINVAL;
  }
  return 0;
}

FolderModel::MadeFolder FolderModel::MakeFolder(const std::string& path) {
  MadeFolder made;
  made.error = CheckFsFault(FsOp::MakeDir, path);
  if (made.error == 0 && ::mkdir(path.c_str(), 0777) != 0) made.error = errno;
  if (made.error != 0) return made;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    made.modified_ns = NanosecondsOf(info.st_mtim);
  }
  return made;
}

QModelIndex FolderModel::AddMadeFolder(const QModelIndex& parent, const std::string& name, const MadeFolder& made) {
  FolderNode* folder = NodeOf(parent);
  if (folder == nullptr || !folder->folder) return {};
  FolderNode* node = Child(folder, name);
  if (node == nullptr) {
    auto added = std::make_unique<FolderNode>();
    added->name = name;
    added->name_hash = NameHash(name);
    added->shown = ShownText(name);
    added->folder = true;
    added->modified_ns = made.modified_ns;
    node = Place(folder, std::move(added));
    // A read on its way may have listed the folder before the making: one
    // more is asked for, and the node stays until that one answers.
    if (folder->contents->reading) {
      node->made_while_reading = true;
      Read(folder, true);
    }
  }
  ShowNow(node);
  FlushLoaded();
  if (node->row < 0 || !Reachable(folder)) return {};
  return createIndex(node->row, 0, node);
}

// --- Qt's model interface ----------------------------------------------------

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
  // Only the first column holds children.
  if (row < 0 || column < 0 || column >= kColumnCount || parent.column() > 0) return {};
  const FolderNode* folder = parent.isValid() ? NodeOf(parent) : top_.get();
  if (!folder->contents || static_cast<std::size_t>(row) >= folder->contents->rows.size()) return {};
  return createIndex(row, column, folder->contents->rows[static_cast<std::size_t>(row)]);
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
  const FolderNode* node = NodeOf(child);
  if (node == nullptr || node->parent == nullptr || node->parent == top_.get()) return {};
  return createIndex(node->parent->row, 0, node->parent);
}

int FolderModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const FolderNode* folder = parent.isValid() ? NodeOf(parent) : top_.get();
  return folder->contents ? static_cast<int>(folder->contents->rows.size()) : 0;
}

int FolderModel::columnCount(const QModelIndex& parent) const { return parent.column() > 0 ? 0 : kColumnCount; }

bool FolderModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return true;
  if (parent.column() > 0) return false;
  const FolderNode* node = NodeOf(parent);
  if (!node->folder) return false;
  // Until it is read a folder may hold anything.
  if (!node->contents || !node->contents->read) return true;
  return !node->contents->rows.empty();
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
  const FolderNode* node = NodeOf(index);
  if (node == nullptr) return {};
  switch (role) {
    case kPathBytesRole: {
      const std::string path = PathOf(node);
      return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
    }
    case kKindRole:
      return static_cast<int>(node->folder ? Kind::Folder : Kind::File);
    case Qt::DisplayRole:
      switch (index.column()) {
        case kNameColumn:
          return node->shown;
        case kSizeColumn:
          return node->folder ? QString() : FolderEntrySize(node->size);
        case kTypeColumn:
          return FolderEntryType(*node);
        case kModifiedColumn:
          // Not known of a folder only reached, not yet listed.
          if (node->modified_ns == 0) return QString();
          return FolderEntryModified(static_cast<qint64>(node->modified_ns / 1'000'000));
        default:
          return {};
      }
    case Qt::ToolTipRole:
      // Names that show alike (a stray byte and U+FFFD itself) are told
      // apart here.
      if (index.column() != kNameColumn) return {};
      return EscapedText(node->name);
    case Qt::DecorationRole:
      if (index.column() != kNameColumn) return {};
      // The style's icons, where there is a widget application.
      if (folder_icon_.isNull()) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
        folder_icon_ = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        file_icon_ = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
      }
      return node->folder ? folder_icon_ : file_icon_;
    case Qt::TextAlignmentRole:
      if (index.column() == kSizeColumn) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractItemModel::headerData(section, orientation, role);
  return FolderColumnHeader(section);
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const {
  const FolderNode* node = NodeOf(index);
  if (node == nullptr) return Qt::NoItemFlags;
  // An entry whose mount has not answered for it may be a folder or a
  // file: it is neither chosen nor entered until its answer says which.
  if (!node->answered) return Qt::ItemNeverHasChildren;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!node->folder) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const {
  const FolderNode* node = NodeOf(parent);
  if (node == nullptr || !node->folder) return false;
  if (!node->contents) return true;
  const FolderChildren& contents = *node->contents;
  if (contents.reading) return false;
  // Read and followed, it is current; otherwise it is read (again).
  return !(contents.read && Followed(contents));
}

void FolderModel::fetchMore(const QModelIndex& parent) {
  FolderNode* node = NodeOf(parent);
  if (node == nullptr || !node->folder) return;
  Contents(node).followed_in_tree = true;
  UpdateFollowing(node);
  Read(node, false);
}

void FolderModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount) return;
  order_ = RowOrder(column, order);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  ForEachFolder(top_.get(), [this](FolderNode* folder) {
    std::vector<FolderNode*>& rows = folder->contents->rows;
    if (rows.size() < 2) return;
    order_.Sort(rows);
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r]->row = static_cast<int>(r);
  });
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    FolderNode* node = NodeOf(index);
    after.push_back(node != nullptr && node->row >= 0 ? createIndex(node->row, index.column(), node) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  // Rows still to come take their places in the new order.
  const std::vector<FolderNode*> pending = pump_.Pending();
  for (FolderNode* folder : pending) Sync(folder);
  FlushLoaded();
}

// --- Reading ---------------------------------------------------------------

void FolderModel::Read(FolderNode* folder, bool again_if_reading, bool only_if_changed) {
  FolderChildren& contents = Contents(folder);
  if (contents.reading) {
    // A read on its way may have passed the change: one more is asked for,
    // which the reader starts once that one ends (one that hangs stays the
    // only one).
    if (!again_if_reading || contents.read_again) return;
    contents.read_again = true;
  }
  contents.reading = true;
  FolderReadRequest request;
  request.path = PathOf(folder);
  request.locale = QLocale();
  if (show_files_ && !name_filter_.empty()) {
    request.name_filter = name_filter_;
    request.filter_generation = filter_generation_;
  }
  request.only_if_changed = only_if_changed;
  request.known = contents.stamp;
  reader_->Read(std::move(request));
}

void FolderModel::Adopt(FolderRead& read) {
  FolderNode* folder = Find(read.path);
  // A folder let go of while it was read.
  if (folder == nullptr || !folder->contents) return;
  FolderChildren& contents = *folder->contents;
  if (read.partial) {
    // The entries of a read on its way answered so far: their rows show
    // now, and the rows they lack stay until the whole listing comes.
    if (!contents.reading) return;
    ApplyListing(folder, read, false);
    FlushLoaded();
    return;
  }
  if (read.update) {
    // An entry asked apart answered after its rows. A read on its way asks
    // it anew; one that failed since shows no rows to fill in.
    if (contents.reading || contents.error != 0 || !contents.read) return;
    ApplyListing(folder, read, false);
    FlushLoaded();
    return;
  }
  // The read asked for after this one is still to come.
  if (contents.read_again) {
    contents.read_again = false;
  } else {
    contents.reading = false;
  }
  if (read.abandoned) {
    // Left unread, as the folder was no longer shown; shown again since
    // (its Read waited for this one), it is read now.
    if (!contents.reading && Followed(contents)) Read(folder, false);
    return;
  }
  if (read.unchanged) {
    // The rows stand as they are, and are announced as a read's would be.
    contents.announce = true;
    if (!contents.inserts_pending) Filled(folder);
  } else {
    contents.stamp = read.stamp;
    contents.listed_at = std::chrono::steady_clock::now();
    ApplyListing(folder, read);
  }
  if (!contents.reading && contents.error != 0 && !folder->listed && !folder->pinned) {
    // A folder no longer asked for, that its read did not find either.
    Drop(folder);
  } else if (Followed(contents) && !reader_->Watch().Watched(read.path) && !poll_timer_.isActive()) {
    poll_timer_.start();
  }
  FlushLoaded();
}

// The entries read become the folder's: those it had keep their nodes (and
// so their rows, selections and subfolders), with the sizes and dates read;
// new ones are added, gone ones removed. A node whose place in the order
// changed (its kind, or the size or date sorted by) is replaced.
void FolderModel::ApplyListing(FolderNode* folder, FolderRead& read, bool announce) {
  FolderChildren& contents = *folder->contents;
  if (!read.partial) {
    contents.read = true;
    contents.error = read.error;
  }
  if (announce) contents.announce = true;
  // A folder read is there, listed by its parent or not: it stays when the
  // way to it is left, with its rows for a return.
  if (read.error == 0) folder->listed = true;

  const int sorted_by = order_.column();
  MergedListing merged = MergeListing(
      folder, std::move(contents.all), std::move(read.entries),
      [sorted_by](const FolderNode& held, const FolderNode& fresh) {
        return held.pinned || (held.folder == fresh.folder && (sorted_by != kSizeColumn || held.size == fresh.size) &&
                               (sorted_by != kModifiedColumn || held.modified_ns == fresh.modified_ns));
      });
  // The names a partial listing has: a node left for one of them was
  // replaced by the fresh entry (its kind or place changed).
  std::unordered_set<std::string_view> answered;
  if (read.partial) {
    answered.reserve(merged.all.size());
    for (const std::unique_ptr<FolderNode>& node : merged.all) answered.insert(node->name);
  }
  contents.all = std::move(merged.all);
  DiscardNodes(std::move(merged.spare));
  // What the read lacks goes, but the folders on the way to the folder
  // shown, which stay (as not listed) for their own reads to say why.
  std::vector<std::unique_ptr<FolderNode>> gone;
  for (std::unique_ptr<FolderNode>& node : merged.left) {
    if (read.partial && answered.count(node->name) == 0) {
      // Not answered yet: it stays until the whole listing says.
      Place(folder, std::move(node));
    } else if (read.partial) {
      gone.push_back(std::move(node));
    } else if (node->pinned) {
      node->listed = false;
      Place(folder, std::move(node));
    } else if (node->made_while_reading && contents.reading) {
      // Made by the model after this read may have passed it: the read
      // asked for after the making decides.
      Place(folder, std::move(node));
    } else {
      gone.push_back(std::move(node));
    }
  }
  if (merged.first_changed_row <= merged.last_changed_row && Reachable(folder)) {
    const QModelIndex parent = IndexOfFolder(folder);
    // The name too: an entry answered since is no longer shown disabled.
    emit dataChanged(index(merged.first_changed_row, kNameColumn, parent),
                     index(merged.last_changed_row, kModifiedColumn, parent));
  }
  LetGo(folder, std::move(gone));
  if (!contents.reading) {
    for (const std::unique_ptr<FolderNode>& node : contents.all) node->made_while_reading = false;
  }
}

void FolderModel::UpdateFollowing(FolderNode* folder) {
  const std::string path = PathOf(folder);
  if (Followed(Contents(folder))) {
    reader_->Watch().Want(path);
  } else {
    reader_->Watch().Drop(path);
  }
}

void FolderModel::Drop(FolderNode* node) {
  FolderNode* folder = node->parent;
  auto& all = folder->contents->all;
  const auto at = std::find_if(all.begin(), all.end(), [node](const auto& child) { return child.get() == node; });
  std::vector<std::unique_ptr<FolderNode>> gone;
  gone.push_back(std::move(*at));
  all.erase(at);
  LetGo(folder, std::move(gone));
}

// The nodes stay among the folder's entries, found by their paths, until
// their rows (and their places among the rows still to come) are gone.
void FolderModel::LetGo(FolderNode* folder, std::vector<std::unique_ptr<FolderNode>> nodes) {
  auto& all = folder->contents->all;
  const std::size_t kept = all.size();
  for (std::unique_ptr<FolderNode>& node : nodes) {
    node->leaving = true;
    all.push_back(std::move(node));
  }
  Sync(folder);
  nodes.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(kept)),
               std::make_move_iterator(all.end()));
  all.resize(kept);
  Release(std::move(nodes));
}

void FolderModel::Release(std::vector<std::unique_ptr<FolderNode>> nodes) {
  for (const std::unique_ptr<FolderNode>& node : nodes) {
    ForEachFolder(node.get(), [this](FolderNode* folder) {
      if (Followed(*folder->contents)) reader_->Watch().Drop(PathOf(folder));
      pump_.Remove(folder);
    });
  }
  DiscardNodes(std::move(nodes));
}

// --- Rows ------------------------------------------------------------------

bool FolderModel::Passes(FolderNode* node) const {
  if (node->leaving) return false;
  if (node->pinned) return true;
  if (!show_hidden_ && node->name[0] == '.') return false;
  // One whose mount has not answered may be a folder or a file of any
  // type: shown as not answering, whatever the filter.
  if (node->folder || !node->answered) return true;
  if (!show_files_) return false;
  if (name_filter_.empty()) return true;
  if (node->filter_generation != filter_generation_) {
    node->passes_filter = PassesNameFilter(node->name, name_filter_);
    node->filter_generation = filter_generation_;
  }
  return node->passes_filter;
}

// The rows are always in the model's order, and so is the target: the rows
// that stay are a subsequence of it, and what is missing is inserted in
// place. A row that is neither (an order broken by a change the model did
// not foresee) makes the rows be replaced as a whole rather than be wrong.
void FolderModel::Sync(FolderNode* folder) {
  FolderChildren& contents = *folder->contents;
  contents.target.clear();
  contents.target.reserve(contents.all.size());
  for (const auto& node : contents.all) {
    if (Passes(node.get())) contents.target.push_back(node.get());
  }
  if (!order_.ByRank()) order_.Sort(contents.target);

  const std::uint32_t wanted = ++sync_mark_;
  const std::uint32_t staying = ++sync_mark_;
  for (FolderNode* node : contents.target) node->mark = wanted;
  std::size_t runs = 0;
  bool in_run = false;
  for (FolderNode* row : contents.rows) {
    const bool goes = row->mark != wanted;
    if (!goes) row->mark = staying;
    if (goes && !in_run) ++runs;
    in_run = goes;
  }
  bool broken = false;
  std::size_t r = 0;
  in_run = false;
  for (FolderNode* node : contents.target) {
    while (r < contents.rows.size() && contents.rows[r]->mark != staying) ++r;
    if (r < contents.rows.size() && contents.rows[r] == node) {
      ++r;
      in_run = false;
    } else if (node->mark == staying) {
      broken = true;
      break;
    } else {
      if (!in_run) ++runs;
      in_run = true;
    }
  }

  if (broken || runs > kMaxRuns) {
    if (!contents.rows.empty()) RemoveRows(folder, 0, contents.rows.size() - 1);
  } else {
    for (std::size_t end = contents.rows.size(); end > 0;) {
      if (contents.rows[end - 1]->mark == staying) {
        --end;
        continue;
      }
      std::size_t first = end - 1;
      while (first > 0 && contents.rows[first - 1]->mark != staying) --first;
      RemoveRows(folder, first, end - 1);
      end = first;
    }
  }

  if (contents.rows.size() < contents.target.size()) {
    contents.inserts_pending = true;
    pump_.Add(folder);
  } else {
    Filled(folder);
  }
}

void FolderModel::Filled(FolderNode* folder) {
  FolderChildren& contents = *folder->contents;
  contents.inserts_pending = false;
  if (contents.announce) {
    contents.announce = false;
    const std::string path = PathOf(folder);
    loaded_.emplace_back(path.data(), static_cast<qsizetype>(path.size()));
  }
}

void FolderModel::ResyncAll() {
  ForEachFolder(top_.get(), [this](FolderNode* folder) {
    if (folder != top_.get()) Sync(folder);
  });
  FlushLoaded();
}

void FolderModel::InsertRows(FolderNode* folder, std::size_t at, FolderNode* const* nodes, std::size_t count) {
  if (count == 0) return;
  std::vector<FolderNode*>& rows = folder->contents->rows;
  const bool tell = Reachable(folder);
  if (tell) beginInsertRows(IndexOfFolder(folder), static_cast<int>(at), static_cast<int>(at + count - 1));
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), nodes, nodes + count);
  for (std::size_t r = at; r < rows.size(); ++r) rows[r]->row = static_cast<int>(r);
  if (tell) endInsertRows();
}

void FolderModel::RemoveRows(FolderNode* folder, std::size_t first, std::size_t last) {
  std::vector<FolderNode*>& rows = folder->contents->rows;
  const bool tell = Reachable(folder);
  if (tell) beginRemoveRows(IndexOfFolder(folder), static_cast<int>(first), static_cast<int>(last));
  for (std::size_t r = first; r <= last; ++r) rows[r]->row = -1;
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.begin() + static_cast<std::ptrdiff_t>(last + 1));
  for (std::size_t r = first; r < rows.size(); ++r) rows[r]->row = static_cast<int>(r);
  if (tell) endRemoveRows();
}

void FolderModel::ShowNow(FolderNode* node) {
  FolderNode* folder = node->parent;
  FolderChildren& contents = *folder->contents;
  if (node->row >= 0 || !Passes(node)) return;
  const auto before = [this](const FolderNode* a, const FolderNode* b) { return order_.Before(*a, *b); };
  const auto at = std::lower_bound(contents.rows.begin(), contents.rows.end(), node, before);
  InsertRows(folder, static_cast<std::size_t>(at - contents.rows.begin()), &node, 1);
  // Rows still to come keep the shown ones as a part of what they become;
  // the node may be among them already.
  if (contents.inserts_pending) {
    const auto place = std::lower_bound(contents.target.begin(), contents.target.end(), node, before);
    if (place == contents.target.end() || *place != node) contents.target.insert(place, node);
  }
}

FolderNode* FolderModel::Place(FolderNode* folder, std::unique_ptr<FolderNode> node) {
  FolderChildren& contents = Contents(folder);
  node->parent = folder;
  // The entries are in rank order, which is the order of this comparison.
  const QCollator collator = NameCollator();
  const auto before = [&collator](const std::unique_ptr<FolderNode>& a, const FolderNode* b) {
    if (a->folder != b->folder) return a->folder;
    const int order = collator.compare(a->shown, b->shown);
    return order != 0 ? order < 0 : a->name < b->name;
  };
  const auto at = std::lower_bound(contents.all.begin(), contents.all.end(), node.get(), before);
  const std::size_t pos = static_cast<std::size_t>(at - contents.all.begin());
  const std::int64_t low = pos > 0 ? contents.all[pos - 1]->rank : 0;
  const std::int64_t high = pos < contents.all.size() ? contents.all[pos]->rank : low + 2 * kRankStep;
  FolderNode* placed = node.get();
  contents.all.insert(contents.all.begin() + static_cast<std::ptrdiff_t>(pos), std::move(node));
  if (high - low >= 2) {
    placed->rank = low + (high - low) / 2;
  } else {
    // No room left between the two: every rank anew, in the same order.
    for (std::size_t i = 0; i < contents.all.size(); ++i)
      contents.all[i]->rank = static_cast<std::int64_t>(i + 1) * kRankStep;
  }
  return placed;
}

void FolderModel::Pin(FolderNode* node) {
  node->pinned = true;
  if (node->parent != top_.get()) ShowNow(node);
}

void FolderModel::FlushLoaded() {
  std::vector<QByteArray> loaded;
  loaded.swap(loaded_);
  for (const QByteArray& path : loaded) emit FolderLoaded(path);
}

// --- Following -------------------------------------------------------------

void FolderModel::WatchEvents() {
  bool lost = false;
  for (std::string& path : reader_->Watch().TakeChanged(lost)) {
    if (std::find(changed_.begin(), changed_.end(), path) == changed_.end()) changed_.push_back(std::move(path));
  }
  all_changed_ = all_changed_ || lost;
  if ((!changed_.empty() || all_changed_) && !refresh_timer_.isActive()) refresh_timer_.start();
}

// Folders followed without a watch are read again when they changed (or
// once in a while anyway); the timer stops once every followed folder has a
// watch (or none is followed). A read still on its way is not asked again:
// a folder that hangs stays one read.
void FolderModel::Poll() {
  std::vector<FolderNode*> unwatched;
  ForEachFolder(top_.get(), [this, &unwatched](FolderNode* folder) {
    if (Followed(*folder->contents) && !reader_->Watch().Watched(PathOf(folder))) unwatched.push_back(folder);
  });
  if (unwatched.empty()) {
    poll_timer_.stop();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  for (FolderNode* folder : unwatched) {
    const FolderChildren& contents = *folder->contents;
    const bool anyway = !contents.read || contents.error != 0 || now - contents.listed_at >= kReadAnyway;
    Read(folder, false, !anyway);
  }
}

void FolderModel::RefreshChanged() {
  std::vector<std::string> changed;
  changed.swap(changed_);
  if (all_changed_) {
    all_changed_ = false;
    ForEachFolder(top_.get(), [&changed](FolderNode* folder) {
      if (Followed(*folder->contents)) changed.push_back(PathOf(folder));
    });
  }
  for (const std::string& path : changed) {
    FolderNode* folder = Find(path);
    if (folder != nullptr && folder->contents && Followed(*folder->contents)) Read(folder, true);
  }
}

}  // namespace folivant::platform
