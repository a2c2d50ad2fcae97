#pragma once
// Reading folders for the file dialogs' folder model off the interface
// thread. Reads run on worker threads in their mount's turn
// (mount_queue.h), the file dialogs' stats alike: a mount runs a few at
// once, and a read asked while they hang waits behind them without a
// thread of its own, so a mount that hangs (one that does not answer) holds
// a few threads however many of its folders are asked for. Folders on other
// mounts are read meanwhile, and the reader's owner can go at any time
// without waiting for a read. The state the threads share outlives the
// owner; a read that ends after the owner went is dropped. A folder is read
// once at a time in the whole program (reads asked meanwhile wait for that
// one, and one read answers them all), and putting the watch on it is part
// of its read. A read still waiting for its turn leaves the queue once no
// asker shows its folder any more (the reader's watch no longer wants it),
// so the folder shown does not wait behind folders left; its askers hear it
// as abandoned. Of the reads waiting on one mount, that of a folder a
// reader has on view (Show) goes first, ahead of those still wanted for
// folders not on view (left but followed, read for a completion).
//
// A folder's entries are asked once per read, side by side once they take
// a while (helpers in the turn of the folder's mount, listed_entries.h
// EntryAsking), those of a folder on view first; meanwhile those answered
// so far are delivered every so often (FolderRead::partial), so rows show
// as they come. A read whose folder no asker shows any more (left, or its
// reader gone) stops asking its entries and is delivered as abandoned.
//
// A mount point over a folder is listed as a folder from the mount table,
// without asking it: a mount that does not answer would hold the thread
// that asks, and the program's end with it. It is asked once it is entered.
// Another entry that leads to another mount (a link, a mount point over a
// file) is asked apart, in the queue of the mount it leads to: a mount
// that does not answer holds back no read of a folder on another. The
// read waits a moment for those answers; an entry still unanswered then
// is delivered by its name alone (FolderNode::answered false), and its
// answer, when it comes, is delivered as an update of the listing.
#include <QLocale>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_dialog/folder_node.h"
#include "platform/file_dialog/listed_entries.h"

class QObject;

namespace folivant::platform {

class FolderWatch;

struct FolderRead {
  std::string path;
  int error = 0;  // errno value; the entries are then none
  // Asked only if changed and found unchanged (listed_entries.h
  // Unchanged): no entries were read, and `stamp` is the one asked with.
  bool unchanged = false;
  // Not read: no asker still showed the folder when its turn came (its
  // reader's watch no longer wanted it). The asker's earlier rows stand.
  bool abandoned = false;
  // Not a read asked for: an entry asked apart (listed_entries.h
  // EntriesLeading) answered after its folder's rows were delivered, and
  // this is that read's listing with the answers come since.
  bool update = false;
  // Not the whole listing: the entries of a read on its way answered so
  // far (listed_entries.h EntryAsking::came), for rows shown as they come
  // on a slow share. It lacks entries still to answer; the read's whole
  // listing follows. The stamp is not set.
  bool partial = false;
  // The folder's stamp when its read began.
  FolderStamp stamp;
  // Every entry, hidden ones too, as nodes in rank order (folders first,
  // then by name as shown, then by bytes) with ranks set.
  std::vector<std::unique_ptr<FolderNode>> entries;
};

// What a read needs to know of its asker, taken on the interface thread.
struct FolderReadRequest {
  std::string path;
  QLocale locale;  // of the collation
  // The name filter to test the files against (PassesNameFilter in
  // file_pattern.h), and its number: the nodes come with
  // FolderNode::passes_filter already set.
  std::string name_filter;
  std::uint32_t filter_generation = 0;
  // Read only if the folder's stamp no longer says it is as it was when it
  // was stamped `known`; else the read comes back unchanged, without the
  // entries being read.
  bool only_if_changed = false;
  FolderStamp known;
};

// The entries of `path` as nodes in rank order (the work of one read).
FolderRead ReadFolder(const FolderReadRequest& request);

// Frees nodes let go of, on a thread of their own when there are many, so
// the interface thread does not spend its time on a large folder's frees.
void DiscardNodes(std::vector<std::unique_ptr<FolderNode>> nodes);

// Reads folders into FolderNodes for the folder model, on worker threads
// in their mounts' turns (see above).
class FolderNodeReader {
 public:
  using Delivery = std::function<void(const std::shared_ptr<FolderRead>&)>;

  // `deliver` is called on `receiver`'s thread with each read's result,
  // never once `receiver` or this reader is gone.
  FolderNodeReader(QObject* receiver, Delivery deliver);
  ~FolderNodeReader();
  FolderNodeReader(const FolderNodeReader&) = delete;
  FolderNodeReader& operator=(const FolderNodeReader&) = delete;

  // Starts reading a folder; returns at once, and the result is delivered
  // once for each call. A folder the watch wants is watched before it is
  // read. While the folder is being read (for any reader), the read asked
  // for waits for that one to end: one read then answers every ask made
  // meanwhile, delivered after the results of the one before. A read for
  // which no thread can be made, while none of its mount's runs to take it
  // later, is delivered at once with EAGAIN; one the mount queue refuses
  // as not answering (mount_queue.h), with ETIMEDOUT. One left while it
  // waits for its turn (see above) is delivered as abandoned.
  void Read(FolderReadRequest request);

  FolderWatch& Watch();

  // The folder this reader's owner has on view now ("" for none): its
  // reads, and the entries of it asked apart, go ahead of the other
  // questions waiting on their mount (MountQuestion::foremost).
  void Show(const std::string& path);

 private:
  struct Shared;
  struct Ask;
  struct ReadsInFlight;
  static ReadsInFlight& InFlight();
  // Hands a result to the receiver's thread, unless the reader is gone.
  static void Deliver(const std::shared_ptr<Shared>& shared, std::shared_ptr<FolderRead> read);
  static bool Gone(const std::shared_ptr<Shared>& shared);
  // Reads the folder of `asks` for them, then for those that asked while
  // it was read, until none did.
  static void ReadInTurn(std::vector<Ask> asks);
  // Tells `asks` that their folder could not be read: no thread for it
  // (EAGAIN), or its mount does not answer (ETIMEDOUT).
  static void Refuse(std::vector<Ask> asks, int error);
  // Tells `asks` that their read was left before it ran.
  static void Abandon(std::vector<Ask> asks);
  // Whether no asker of the read of `path` waiting for its turn (`asks`,
  // and those that came after) shows the folder any more; then they are
  // told so, and the read is put away.
  static bool Unwanted(const std::string& path, std::vector<Ask>& asks);
  // Whether no asker of `asks` shows the folder `path` any more.
  static bool NoneShows(const std::string& path, const std::vector<Ask>& asks);
  // Whether an asker of `asks` has the folder `path` on view (Show).
  static bool OnView(const std::string& path, const std::vector<Ask>& asks);
  // The same for the read of `path` waiting for its turn: `asks`, and
  // those that came after.
  static bool ReadOnView(const std::string& path, const std::vector<Ask>& asks);
  struct Apart;
  // Asks the entries of `listed` left unanswered apart, and waits a moment
  // for their answers.
  static std::shared_ptr<Apart> AskApart(const std::string& path, const std::vector<Ask>& asks,
                                         std::vector<ListedEntry>& listed, const FolderStamp& stamp);
  static void Answered(const std::shared_ptr<Apart>& apart, std::size_t index, int error, const ListedEntry* answer);

  std::shared_ptr<Shared> shared_;
};

}  // namespace folivant::platform
