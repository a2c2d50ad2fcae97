#include "platform/file_dialog/folder_reader.h"

#include <QCollator>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/chooser_listing.h"
#include "platform/file_dialog/chunked_work.h"
#include "platform/file_dialog/folder_watch.h"
#include "platform/file_dialog/listed_entries.h"
#include "platform/file_dialog/listing_merge.h"
#include "platform/file_dialog/row_order.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// Names a thread makes keys for at least, for a large folder spread over
// a few.
constexpr std::size_t kKeysPerThread = 4096;

}  // namespace

struct BackgroundFolderReader::Shared {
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

  // The collation keys are made once per name, so the sort compares bytes;
  // for a large folder on a few threads, each with its own collator.
  const std::size_t count = listed.size();
  std::vector<std::unique_ptr<FolderNode>> nodes(count);
  std::vector<std::optional<QCollatorSortKey>> keys(count);
  ForEachPart(count, kKeysPerThread, [&](std::size_t first, std::size_t last) {
    const QCollator collator = NameCollator(request.locale);
    for (std::size_t i = first; i < last; ++i) {
      ListedEntry& entry = listed[i];
      auto node = std::make_unique<FolderNode>();
      node->shown = ShownText(entry.name);
      node->folder = entry.folder;
      node->size = entry.size;
      node->modified_ns = entry.modified_ns;
      if (!request.name_filter.empty()) {
        node->passes_filter = node->folder || PassesNameFilter(entry.name, request.name_filter);
        node->filter_generation = request.filter_generation;
      }
      node->name = std::move(entry.name);
      node->name_hash = NameHash(node->name);
      keys[i].emplace(collator.sortKey(node->shown));
      nodes[i] = std::move(node);
    }
  });
  const auto before = [&nodes, &keys](std::size_t a, std::size_t b) {
    if (nodes[a]->folder != nodes[b]->folder) return nodes[a]->folder;
    const int order = keys[a]->compare(*keys[b]);
    return order != 0 ? order < 0 : nodes[a]->name < nodes[b]->name;
  };
  // Parts sorted side by side, then merged.
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::mutex parts_mutex;
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  ForEachPart(count, kKeysPerThread, [&](std::size_t first, std::size_t last) {
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.begin() + static_cast<std::ptrdiff_t>(last),
              before);
    const std::lock_guard<std::mutex> lock(parts_mutex);
    parts.emplace_back(first, last);
  });
  std::sort(parts.begin(), parts.end());
  for (std::size_t p = 1; p < parts.size(); ++p) {
    std::inplace_merge(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(parts[p].first),
                       order.begin() + static_cast<std::ptrdiff_t>(parts[p].second), before);
  }
  read.entries.reserve(count);
  std::int64_t rank = 0;
  for (const std::size_t i : order) {
    rank += kRankStep;
    nodes[i]->rank = rank;
    read.entries.push_back(std::move(nodes[i]));
  }
  return read;
}

void DiscardNodes(std::vector<std::unique_ptr<FolderNode>> nodes) {
  constexpr std::size_t kFreedHere = 1000;
  if (nodes.size() <= kFreedHere) return;
  try {
    std::thread([doomed = std::move(nodes)]() mutable { doomed.clear(); }).detach();
  } catch (const std::system_error&) {
    // No thread: they are freed here after all.
  }
}

// Posting under the lock keeps the receiver alive meanwhile: its reader
// clears `receiver` under the same lock before the receiver goes, and Qt
// drops the events posted to an object when it goes.
void BackgroundFolderReader::Deliver(const std::shared_ptr<Shared>& shared, std::shared_ptr<FolderRead> read) {
  const std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->receiver == nullptr) return;
  QMetaObject::invokeMethod(
      shared->receiver, [deliver = shared->deliver, read = std::move(read)] { deliver(read); }, Qt::QueuedConnection);
}

BackgroundFolderReader::BackgroundFolderReader(QObject* receiver, Delivery deliver)
    : shared_(std::make_shared<Shared>()) {
  shared_->receiver = receiver;
  shared_->deliver = std::move(deliver);
}

BackgroundFolderReader::~BackgroundFolderReader() {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->receiver = nullptr;
}

FolderWatch& BackgroundFolderReader::Watch() { return shared_->watch; }

void BackgroundFolderReader::Read(FolderReadRequest request) {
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
