#include "platform/file_dialog/folder_reader.h"

#include <QCollator>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/chooser_listing.h"
#include "platform/file_dialog/folder_watch.h"
#include "platform/file_dialog/listed_entries.h"
#include "platform/file_dialog/row_order.h"
#include "platform/file_dialog/shown_name.h"

namespace folivant::platform {

struct FolderReader::Shared {
  std::mutex mutex;
  QObject* receiver = nullptr;  // null once the reader is gone
  Delivery deliver;
  FolderWatch watch;
};

FolderRead ReadFolder(const FolderReadRequest& request) {
  FolderRead read;
  read.path = request.path;
  std::vector<ListedEntry> listed;
  read.error = ReadListedEntries(request.path, listed);
  if (read.error != 0) return read;

  // The collation keys are made once per name, so the sort compares bytes.
  const QCollator collator = NameCollator(request.locale);
  struct Keyed {
    std::unique_ptr<FolderNode> node;
    QCollatorSortKey key;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(listed.size());
  for (ListedEntry& entry : listed) {
    auto node = std::make_unique<FolderNode>();
    node->shown = ShownName(entry.name);
    node->folder = entry.folder;
    node->size = entry.size;
    node->modified_ns = entry.modified_ns;
    if (!request.name_filter.empty()) {
      node->passes_filter = node->folder || PassesNameFilter(entry.name, request.name_filter);
      node->filter_generation = request.filter_generation;
    }
    node->name = std::move(entry.name);
    QCollatorSortKey key = collator.sortKey(node->shown);
    keyed.push_back({std::move(node), std::move(key)});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.node->folder != b.node->folder) return a.node->folder;
    const int order = a.key.compare(b.key);
    return order != 0 ? order < 0 : a.node->name < b.node->name;
  });
  read.entries.reserve(keyed.size());
  std::int64_t rank = 0;
  for (Keyed& entry : keyed) {
    rank += kRankStep;
    entry.node->rank = rank;
    read.entries.push_back(std::move(entry.node));
  }
  return read;
}

// Posting under the lock keeps the receiver alive meanwhile: its reader
// clears `receiver` under the same lock before the receiver goes, and Qt
// drops the events posted to an object when it goes.
void FolderReader::Deliver(const std::shared_ptr<Shared>& shared, std::shared_ptr<FolderRead> read) {
  const std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->receiver == nullptr) return;
  QMetaObject::invokeMethod(
      shared->receiver, [deliver = shared->deliver, read = std::move(read)] { deliver(read); }, Qt::QueuedConnection);
}

FolderReader::FolderReader(QObject* receiver, Delivery deliver) : shared_(std::make_shared<Shared>()) {
  shared_->receiver = receiver;
  shared_->deliver = std::move(deliver);
}

FolderReader::~FolderReader() {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->receiver = nullptr;
}

FolderWatch& FolderReader::Watch() { return shared_->watch; }

void FolderReader::Read(FolderReadRequest request) {
  auto work = [shared = shared_, request] {
    shared->watch.Add(request.path);
    Deliver(shared, std::make_shared<FolderRead>(ReadFolder(request)));
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error&) {
    // No thread to read on: the folder cannot be read now.
    auto failed = std::make_shared<FolderRead>();
    failed->path = std::move(request.path);
    failed->error = EAGAIN;
    Deliver(shared_, std::move(failed));
  }
}

}  // namespace folivant::platform
