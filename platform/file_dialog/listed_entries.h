#pragma once
// A folder's entries read with the file system's bytes, each with what it
// names after symbolic links: the reading behind the file dialogs' folder
// model, run on its worker threads.
#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace folivant::platform {

// A file time as nanoseconds since the epoch, as the listings keep it.
std::int64_t NanosecondsOf(const timespec& time);

struct ListedEntry {
  std::string name;  // the file system's bytes
  bool folder = false;  // a folder, also through a symbolic link
  std::uint64_t size = 0;  // of a file
  std::int64_t modified_ns = 0;  // since the epoch
  // False for an entry that leads to another mount (a link, a mount point
  // over a file) read with EntriesLeading::kAskedApart: known by its name
  // alone, it is to be asked on the mount it leads to. A mount point over a
  // folder is a folder without asking it (its time left 0, unknown) where
  // its folder records the kinds of its entries.
  bool answered = true;
};

// How a read takes an entry that may lead to another mount: a symbolic
// link, a mount point (by the mount table's text).
enum class EntriesLeading {
  kFollowed,    // asked here, the link followed: the read waits on that mount
  // Left unasked (answered false), but a link that stays on the folder's
  // own mount (path_walk.h), which is followed here: a mount that does not
  // answer holds back no read of a folder on another.
  kAskedApart,
};

// Every entry of the folder `path` in directory order but "." and "..",
// hidden ones included (the model hides them on request), broken links and
// entries gone while read left out. 0, or the errno value that kept the
// folder from being read (`entries` is then empty). The folder is opened by
// OpenFolderToRead (folder_entries.h), which asks the file-system fault hook
// (FsOp::Open, then FsOp::Read), so a test can make the read fail, count it
// or hold it.
int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries);

// `entry` (its name kept) described as what `path` names after symbolic
// links; false when it names nothing (a broken link, gone).
bool DescribeEntryAt(const std::string& path, ListedEntry& entry);

// What a folder's own inode says of it, to tell whether its entries may
// have changed since it was read: a name made, removed or renamed in it
// changes its modification and change times, and a folder put in its place
// has another inode.
struct FolderStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  // The system's time when the stamp was taken.
  std::int64_t taken_ns = 0;
};

// Whether the folder stamped `then` still has the entries it had then, as
// its stamp `now` says: the same inode, the same times, and a modification
// time older than `then` was taken by more than a coarse file system's tick
// (a change in the tick of the read would leave the time as it was; a
// change in a later tick sets it anew).
bool Unchanged(const FolderStamp& then, const FolderStamp& now);

// How a read run as a question of the mount queue asks its entries.
struct EntryAsking {
  // Once the entries take a while to answer (a slow share), they are asked
  // side by side: by the read's thread and by helpers, each a question of
  // the folder's mount, as many as the mount runs at once (kMountRunning),
  // each taking the next entry no other took. Off: the read's thread asks
  // them all.
  bool beside = false;
  // Whether a helper goes ahead of the questions of its mount not on view
  // (MountQuestion::foremost). Null: never.
  std::function<bool()> foremost;
  // Asked before each entry: true once no one wants the listing any more.
  // The entries not asked yet are then left, and the read ends with no
  // entries and `was_left` set. Null: always wanted.
  std::function<bool()> left;
  bool was_left = false;
  // Called while the entries take a while to answer (a slow share): a
  // moment after the read began, then every so often as more answer, with
  // those answered so far in directory order (an entry left unasked,
  // EntriesLeading::kAskedApart, not among them), so that their rows show
  // as they come. Called by a thread that asks the entries (the read's or
  // a helper's), one call at a time, all before the read returns. Null:
  // only the whole listing is given.
  std::function<void(std::vector<ListedEntry> so_far)> came;
};

// The same read, with the folder's stamp as it was when the read began.
// Run as a question of the mount queue, it tells the queue what it asks
// (AskingNow): the folder, then each entry.
int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries, FolderStamp& stamp,
                      EntriesLeading leading = EntriesLeading::kFollowed);
int ReadListedEntries(const std::string& path, std::vector<ListedEntry>& entries, FolderStamp& stamp,
                      EntriesLeading leading, EntryAsking& asking);

// The stamp of the folder at `path` now: 0, or the errno value that kept it
// from being asked. Asks the file-system fault hook first (FsOp::Stat).
int StampFolder(const std::string& path, FolderStamp& stamp);

}  // namespace folivant::platform
