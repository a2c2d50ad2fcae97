#pragma once
// The nodes of the file dialogs' folder model (folder_model.h): a folder or
// a file named by its bytes. A worker thread makes the nodes of a folder it
// read; the model adopts them on the interface thread, and from then on only
// that thread touches them.
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_dialog/listed_entries.h"

namespace folivant::platform {

struct FolderChildren;

struct FolderNode {
  FolderNode* parent = nullptr;
  std::string name;  // the file system's bytes; "/" for the root
  std::uint64_t name_hash = 0;  // NameHash(name) (listing_merge.h)
  QString shown;  // the name as the reader sees it
  bool folder = false;  // a folder, also through a symbolic link
  std::uint64_t size = 0;  // of a file
  std::int64_t modified_ns = 0;  // since the epoch
  // False while it leads to a mount that has not answered for it (a link,
  // a mount point, asked apart from its folder's read): known by its name
  // alone, and shown as not answering.
  bool answered = true;
  // The node's place among its folder's entries: folders first, then by
  // name as shown, then by bytes. Ranks leave room between them, so a node
  // made by the model itself fits in without renumbering the others.
  std::int64_t rank = 0;
  // Its row under its parent; -1 while not shown (hidden, filtered out).
  int row = -1;
  // On the way to the folder shown: shown even when hidden, and kept while
  // its folder's listing lacks it.
  bool pinned = false;
  // Found in its folder by a read, or made by the model; a node made only
  // to reach a folder asked for is not, and goes once it is not pinned.
  bool listed = true;
  // Made by the model while a read of its folder was on its way, which may
  // have passed it: kept while a listing lacks it until the read asked for
  // after the making has answered.
  bool made_while_reading = false;
  // Being let go of: still found by its path while its row goes.
  bool leaving = false;
  // Whether the file passes the name filter numbered `filter_generation`.
  bool passes_filter = true;
  std::uint32_t filter_generation = 0;
  // Scratch mark of the model's row updates.
  std::uint32_t mark = 0;
  // A folder once it is asked for.
  std::unique_ptr<FolderChildren> contents;
};

struct FolderChildren {
  // Every entry read, hidden ones too, in rank order.
  std::vector<std::unique_ptr<FolderNode>> all;
  // The rows the model shows, in the model's order.
  std::vector<FolderNode*> rows;
  // What the rows become once every pending insert is made.
  std::vector<FolderNode*> target;
  bool inserts_pending = false;
  // Announce the folder loaded when the rows reach the target.
  bool announce = false;
  bool read = false;  // a listing (or its failure) has arrived
  bool reading = false;  // a read is on its way
  bool read_again = false;  // asked for while reading: one more read to come
  int error = 0;  // why the last read failed; 0 when it did not
  // The folder's stamp when its entries were last read, and when that was:
  // a folder followed without a watch is read again when its stamp changes.
  FolderStamp stamp;
  std::chrono::steady_clock::time_point listed_at;
  // Followed for changes: as the folder shown, as a folder fetched in a tree.
  bool followed_as_root = false;
  bool followed_in_tree = false;
};

// A rank step between two neighbours in a fresh listing.
inline constexpr std::int64_t kRankStep = std::int64_t{1} << 20;

}  // namespace folivant::platform
