#pragma once
// Work folders of a running instance and the routines that fill, list and
// clear folder trees.
//
// Every work folder lives in the private per-user cache root
// (platform/temp_root.h), on disk, and is named by a prefix ("FL", "FL7Z", "FLPDF",
// "FLPDFb", "FLCACHE_<n>_") followed by the process id, so two instances
// running at once never share one. A process id can come back in a later
// run: a folder of that name left behind by the dead owner is emptied the
// first time this process asks for it, so stale pages are never picked up.
//
// The tree walkers never follow symbolic links: a link is handled as a file
// (the link itself is listed or deleted), never descended into. Names
// beginning with "." are hidden: ListFilesRecursive, DeleteFolderTree and
// DeleteFilesInFolder neither list nor delete them, nor read-only files.
// The program's own work folders are deleted whole instead
// (DeleteWorkFolderTree): every file in them was written by the program or
// by an unpacker it ran, so keeping some would only leave them on the disk.
// Failures on single entries are skipped; nothing here throws or shows a
// message.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace folivant {

// The private cache root followed by "/"; empty when there is none.
std::string GetTempFolder();

// The work folder root + prefix + process id + "/", created when missing and
// emptied at its first use in this process when it was left by an earlier
// one. Empty when the folder cannot be had (no usable root, a prefix that is
// not part of one folder name, a failure to make or empty it). There is no
// fallback outside the root, so `temp_only` changes nothing; it is kept for
// the callers that state it.
std::string GetTempWorkFolder(std::string_view prefix, bool temp_only);

// $XDG_CONFIG_HOME/folivant (when that variable holds an absolute path),
// else $HOME/.config/folivant, created with every missing level; no trailing
// "/". Empty when it cannot be found or made.
std::string GetUserDataFolder();

// Appends folder + "/" + name for every file of the folder, and with
// `recurse` then those of each subfolder in turn (depth first), each folder
// in directory order. When `files` holds exactly one empty element, the
// first name goes into that element. Nothing happens for a missing folder.
// The walk holds a fixed number of descriptors whatever the depth.
void ListFilesRecursive(const std::string& folder, std::vector<std::string>& files, bool recurse);

// Deletes the folder's files (with `recurse`, first its subfolder trees),
// then the folder itself. What cannot be deleted stays: hidden entries,
// read-only files (owner write bit clear), subfolders without `recurse`; the
// folder then stays too. The walk holds a fixed number of descriptors and
// no path whatever the depth (platform/folder_tree_walk.h).
void DeleteFolderTree(const std::string& folder, bool recurse);

// Deletes one of the program's own work folders with everything below it,
// then the folder itself: hidden entries and read-only files included, and
// folders that an archive stored locked (0555, 0000), which are given their
// owner's permissions first, as the owner may. Links are removed as links,
// never followed; anything but a real folder under the name is removed as
// itself. The walk holds a fixed number of descriptors and no path whatever
// the depth. True when nothing holds the name afterwards.
bool DeleteWorkFolderTree(const std::string& folder);

// Deletes every file of one of the program's own work folders, hidden and
// read-only ones included; the folder and its subfolders stay.
void DeleteFilesInWorkFolder(const std::string& folder);

// Takes one of the program's own work folders out of use at once and
// deletes it without making the caller wait: the folder is renamed, beside
// itself, to "FLGONE_<n>_<process id>", and that tree is deleted whole
// (DeleteWorkFolderTree) as background work (RunBackgroundRemoval), which
// the process finishes before it ends. Only what a killed process left goes
// with the start-up sweep of a later run.
// The name is free as soon as this returns, so a new work folder of the
// same name can be made at once. Only a real folder is taken: a link under
// the name, or a missing folder, is left alone, and links inside the tree
// are deleted as links, never followed. When the folder cannot be renamed
// it is deleted in place before this returns.
void DiscardFolderTree(const std::string& folder);

// Runs `work` (the deletion of discarded folders, the start-up sweep) away
// from the caller's thread: by default on a thread of its own, counted until
// it ends, so that the process can wait for it before it ends
// (WaitForBackgroundRemovals). The work only deletes. Tests install a
// runner of their own to hold the work or run it on the spot; work given to
// such a runner is the runner's, and is not waited for.
void RunBackgroundRemoval(std::function<void()> work);

// Waits until every removal RunBackgroundRemoval started on a thread of its
// own in this process has ended. The program calls it when its windows are
// gone, before it returns from main; exit() waits the same way once a
// removal has started, so that a process ending through exit() from
// elsewhere finishes its removals too.
void WaitForBackgroundRemovals();

// Waits for the background removals when it goes out of scope.
struct BackgroundRemovalsAwaited {
  BackgroundRemovalsAwaited() = default;
  BackgroundRemovalsAwaited(const BackgroundRemovalsAwaited&) = delete;
  BackgroundRemovalsAwaited& operator=(const BackgroundRemovalsAwaited&) = delete;
  ~BackgroundRemovalsAwaited() { WaitForBackgroundRemovals(); }
};

using BackgroundRemovalRunner = std::function<void(std::function<void()> work)>;

class ScopedBackgroundRemoval {
 public:
  explicit ScopedBackgroundRemoval(BackgroundRemovalRunner runner);
  ~ScopedBackgroundRemoval();
  ScopedBackgroundRemoval(const ScopedBackgroundRemoval&) = delete;
  ScopedBackgroundRemoval& operator=(const ScopedBackgroundRemoval&) = delete;

 private:
  BackgroundRemovalRunner previous_;
};

// Deletes the folder's files; the folder and its subfolders stay.
void DeleteFilesInFolder(const std::string& folder);

// Creates every missing level of the path. Failures are ignored; callers
// test the result with PathExists.
void CreateFolderPath(const std::string& path);

// Deletes what processes that have ended left in `root`: their work folders
// ("FL", "FL7Z", "FLPDF", "FLPDFb", "FLCACHE_<n>_", each followed by the
// process id) and the folders they discarded ("FLGONE_<n>_" and the id)
// with their contents, whole (DeleteWorkFolderTree), and their hand-off sockets
// ("handoff-<pid>"). The id must be written as the program writes it (digits
// only, no sign, no leading zero, within pid_t). Whatever belongs to a live
// process, or has a name of another form, is left alone. A symbolic link
// under such a name is removed as a link, never followed; anything else of
// the wrong kind (a file named like a work folder, a folder named like a
// socket) stays. Each entry is tried once.
void SweepStaleWorkFolders(const std::string& root);

}  // namespace folivant
