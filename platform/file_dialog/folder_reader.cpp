#include "platform/file_dialog/folder_reader.h"

#include <QCollator>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/answering/mount_queue.h"
#include "platform/file_dialog/chunked_work.h"
#include "platform/file_dialog/folder_watch.h"
#include "platform/file_dialog/listed_entries.h"
#include "platform/file_dialog/listing_merge.h"
#include "platform/file_dialog/row_order.h"
#include "platform/file_pattern.h"
#include "platform/path_parts.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

// How long a read waits for the answers of its entries asked apart before
// it delivers its rows without them.
constexpr std::chrono::milliseconds kApartWait{200};

// Names a thread makes keys for at least, for a large folder spread over
// a few.
constexpr std::size_t kKeysPerThread = 4096;

}  // namespace

struct FolderNodeReader::Shared {
  std::mutex mutex;
  QObject* receiver = nullptr;  // null once the reader is gone
  Delivery deliver;
  FolderWatch watch;
  // The folder on view (Show), under `mutex`.
  std::string on_view;
};

struct FolderNodeReader::Ask {
  std::shared_ptr<Shared> shared;
  FolderReadRequest request;
};

// The entries of one read asked apart, with the listing they belong to.
struct FolderNodeReader::Apart {
  std::mutex mutex;
  std::condition_variable changed;
  std::string path;
  std::vector<Ask> asks;
  FolderStamp stamp;
  std::vector<ListedEntry> listed;
  std::vector<char> gone;  // answered as naming nothing
  std::size_t left = 0;  // answers still to come
  bool delivered = false;  // the read's rows are on their way
  // A later read of the folder asks its entries anew: the answers to this
  // one's are no longer delivered.
  std::atomic<bool> superseded{false};

  // The listing with the answers come so far; under the lock.
  std::vector<ListedEntry> Current() const {
    std::vector<ListedEntry> current;
    current.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (gone[i] == 0) current.push_back(listed[i]);
    }
    return current;
  }
};

// The folders being read, by path, for every reader in the program, each
// with the asks that came while it was read (the next read's).
struct FolderNodeReader::ReadsInFlight {
  std::mutex mutex;
  std::unordered_map<std::string, std::vector<Ask>> next_of_path;
};

// Never destroyed: reads may end while the program ends.
FolderNodeReader::ReadsInFlight& FolderNodeReader::InFlight() {
  static ReadsInFlight* reads = new ReadsInFlight;
  return *reads;
}

namespace {

// The entries listed, as nodes in rank order, as `request` asks for them.
FolderRead Arrange(const FolderReadRequest& request, int error, std::vector<ListedEntry> listed) {
  FolderRead read;
  read.path = request.path;
  read.error = error;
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
      node->answered = entry.answered;
      if (!request.name_filter.empty()) {
        node->passes_filter = node->folder || !node->answered || PassesNameFilter(entry.name, request.name_filter);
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

}  // namespace

FolderRead ReadFolder(const FolderReadRequest& request) {
  std::vector<ListedEntry> listed;
  const int error = ReadListedEntries(request.path, listed);
  return Arrange(request, error, std::move(listed));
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
void FolderNodeReader::Deliver(const std::shared_ptr<Shared>& shared, std::shared_ptr<FolderRead> read) {
  const std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->receiver == nullptr) return;
  QMetaObject::invokeMethod(
      shared->receiver, [deliver = shared->deliver, read = std::move(read)] { deliver(read); }, Qt::QueuedConnection);
}

FolderNodeReader::FolderNodeReader(QObject* receiver, Delivery deliver)
    : shared_(std::make_shared<Shared>()) {
  shared_->receiver = receiver;
  shared_->deliver = std::move(deliver);
}

FolderNodeReader::~FolderNodeReader() {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->receiver = nullptr;
}

FolderWatch& FolderNodeReader::Watch() { return shared_->watch; }

void FolderNodeReader::Show(const std::string& path) {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->on_view = path;
}

bool FolderNodeReader::OnView(const std::string& path, const std::vector<Ask>& asks) {
  return std::any_of(asks.begin(), asks.end(), [&path](const Ask& ask) {
    const std::lock_guard<std::mutex> lock(ask.shared->mutex);
    return ask.shared->receiver != nullptr && ask.shared->on_view == path;
  });
}

bool FolderNodeReader::ReadOnView(const std::string& path, const std::vector<Ask>& asks) {
  if (OnView(path, asks)) return true;
  ReadsInFlight& reads = InFlight();
  const std::lock_guard<std::mutex> lock(reads.mutex);
  const auto found = reads.next_of_path.find(path);
  return found != reads.next_of_path.end() && OnView(path, found->second);
}

bool FolderNodeReader::Gone(const std::shared_ptr<Shared>& shared) {
  const std::lock_guard<std::mutex> lock(shared->mutex);
  return shared->receiver == nullptr;
}

void FolderNodeReader::Read(FolderReadRequest request) {
  ReadsInFlight& reads = InFlight();
  {
    const std::lock_guard<std::mutex> lock(reads.mutex);
    const auto found = reads.next_of_path.find(request.path);
    if (found != reads.next_of_path.end()) {
      // Read once the read on its way ends. Each ask is answered, also one
      // asked twice: its asker counts the answers it waits for.
      found->second.push_back(Ask{shared_, std::move(request)});
      return;
    }
    reads.next_of_path.emplace(request.path, std::vector<Ask>());
  }
  const std::string path = request.path;
  auto asks = std::make_shared<std::vector<Ask>>();
  asks->push_back(Ask{shared_, std::move(request)});
  MountQuestion read;
  read.run = [asks] { ReadInTurn(std::move(*asks)); };
  read.abandoned = [asks, path] { return Unwanted(path, *asks); };
  read.foremost = [asks, path] { return ReadOnView(path, *asks); };
  // No thread to read on, or the mount does not answer: the folder cannot
  // be read now, for any who asked.
  read.refused = [asks, path](int error) {
    std::vector<Ask> next;
    {
      ReadsInFlight& reads = InFlight();
      const std::lock_guard<std::mutex> lock(reads.mutex);
      const auto found = reads.next_of_path.find(path);
      next = std::move(found->second);
      reads.next_of_path.erase(found);
    }
    Refuse(std::move(*asks), error);
    Refuse(std::move(next), error);
  };
  RunOnMount(path, std::move(read));
}

void FolderNodeReader::Refuse(std::vector<Ask> asks, int error) {
  for (Ask& ask : asks) {
    auto failed = std::make_shared<FolderRead>();
    failed->path = std::move(ask.request.path);
    failed->error = error;
    Deliver(ask.shared, std::move(failed));
  }
}

void FolderNodeReader::Abandon(std::vector<Ask> asks) {
  for (Ask& ask : asks) {
    auto left = std::make_shared<FolderRead>();
    left->path = std::move(ask.request.path);
    left->abandoned = true;
    Deliver(ask.shared, std::move(left));
  }
}

bool FolderNodeReader::NoneShows(const std::string& path, const std::vector<Ask>& asks) {
  return std::none_of(asks.begin(), asks.end(),
                      [&path](const Ask& ask) { return !Gone(ask.shared) && ask.shared->watch.Wanted(path); });
}

namespace {

// The latest read of each folder whose entries asked apart have not all
// answered, so that a later read supersedes it. Never destroyed: answers
// may come while the program ends.
template <typename Apart>
struct LatestApart {
  std::mutex mutex;
  std::unordered_map<std::string, std::weak_ptr<Apart>> of_path;

  // `apart` (null: none) becomes the latest read of `path`.
  void Supersede(const std::string& path, const std::shared_ptr<Apart>& apart) {
    std::shared_ptr<Apart> old;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      const auto found = of_path.find(path);
      if (found != of_path.end()) {
        old = found->second.lock();
        of_path.erase(found);
      }
      if (apart) of_path.emplace(path, apart);
    }
    if (old) old->superseded = true;
  }
  void Forget(const std::string& path, const Apart* apart) {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = of_path.find(path);
    if (found != of_path.end() && found->second.lock().get() == apart) of_path.erase(found);
  }
};

template <typename Apart>
LatestApart<Apart>& Latest() {
  static auto* latest = new LatestApart<Apart>;
  return *latest;
}

}  // namespace

std::shared_ptr<FolderNodeReader::Apart> FolderNodeReader::AskApart(const std::string& path,
                                                                    const std::vector<Ask>& asks,
                                                                    std::vector<ListedEntry>& listed,
                                                                    const FolderStamp& stamp) {
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!listed[i].answered) pending.push_back(i);
  }
  if (pending.empty()) {
    Latest<Apart>().Supersede(path, nullptr);
    return nullptr;
  }
  auto apart = std::make_shared<Apart>();
  apart->path = path;
  apart->asks = asks;
  apart->stamp = stamp;
  apart->listed = std::move(listed);
  apart->gone.assign(apart->listed.size(), 0);
  apart->left = pending.size();
  Latest<Apart>().Supersede(path, apart);
  // The read asks nothing of its own while it waits for them.
  AskingNow({});
  const std::string folder = AddTrailingBackslash(path);
  for (const std::size_t i : pending) {
    const std::string entry = folder + apart->listed[i].name;
    MountQuestion question;
    question.run = [apart, i, entry] {
      ListedEntry answer;
      if (DescribeEntryAt(entry, answer)) {
        Answered(apart, i, 0, &answer);
      } else {
        Answered(apart, i, ENOENT, nullptr);
      }
    };
    // Not asked once a later read asks it anew, or none shows the folder.
    question.abandoned = [apart] {
      if (apart->superseded || NoneShows(apart->path, apart->asks)) {
        // Its answer will not come: the count of those to come is kept.
        Answered(apart, std::size_t(-1), 0, nullptr);
        return true;
      }
      return false;
    };
    question.foremost = [apart] { return OnView(apart->path, apart->asks); };
    // The mount it leads to does not answer (or no thread): it stays
    // listed as not answering.
    question.refused = [apart](int) { Answered(apart, std::size_t(-1), 0, nullptr); };
    RunOnMount(entry, std::move(question));
  }
  std::unique_lock<std::mutex> lock(apart->mutex);
  apart->changed.wait_for(lock, kApartWait, [&apart] { return apart->left == 0; });
  return apart;
}

void FolderNodeReader::Answered(const std::shared_ptr<Apart>& apart, std::size_t index, int error,
                                const ListedEntry* answer) {
  const std::lock_guard<std::mutex> lock(apart->mutex);
  if (index < apart->listed.size()) {
    if (answer != nullptr) {
      std::string name = std::move(apart->listed[index].name);
      apart->listed[index] = *answer;
      apart->listed[index].name = std::move(name);
    } else if (error != 0) {
      apart->gone[index] = 1;
    }
  }
  if (apart->left > 0 && --apart->left == 0) Latest<Apart>().Forget(apart->path, apart.get());
  if (!apart->delivered) {
    apart->changed.notify_all();
    return;
  }
  if (index >= apart->listed.size() || apart->superseded) return;
  // Come after the rows: the listing with it is delivered again.
  const std::vector<ListedEntry> current = apart->Current();
  for (const Ask& ask : apart->asks) {
    if (Gone(ask.shared)) continue;
    auto read = std::make_shared<FolderRead>(Arrange(ask.request, 0, current));
    read->stamp = apart->stamp;
    read->update = true;
    Deliver(ask.shared, std::move(read));
  }
}

bool FolderNodeReader::Unwanted(const std::string& path, std::vector<Ask>& asks) {
  const auto shown = [&path](const Ask& ask) { return !Gone(ask.shared) && ask.shared->watch.Wanted(path); };
  std::vector<Ask> next;
  {
    ReadsInFlight& reads = InFlight();
    const std::lock_guard<std::mutex> lock(reads.mutex);
    const auto found = reads.next_of_path.find(path);
    if (std::any_of(asks.begin(), asks.end(), shown)) return false;
    if (found != reads.next_of_path.end()) {
      if (std::any_of(found->second.begin(), found->second.end(), shown)) return false;
      next = std::move(found->second);
      reads.next_of_path.erase(found);
    }
  }
  Abandon(std::move(asks));
  Abandon(std::move(next));
  return true;
}

void FolderNodeReader::ReadInTurn(std::vector<Ask> asks) {
  ReadsInFlight& reads = InFlight();
  const std::string path = asks.front().request.path;
  while (true) {
    // Readers gone need no read.
    asks.erase(std::remove_if(asks.begin(), asks.end(), [](const Ask& ask) { return Gone(ask.shared); }),
               asks.end());
    std::vector<ListedEntry> listed;
    int error = 0;
    FolderStamp stamp;
    // Whether every ask is one only if changed, and the folder is as each
    // knew it: then none needs its entries read.
    bool unchanged = false;
    // No one wanted the listing any more before every entry was asked.
    bool left = false;
    if (!asks.empty()) {
      for (const Ask& ask : asks) ask.shared->watch.Add(path);
      FolderStamp now;
      unchanged = std::all_of(asks.begin(), asks.end(), [](const Ask& ask) { return ask.request.only_if_changed; }) &&
                  StampFolder(path, now) == 0 &&
                  std::all_of(asks.begin(), asks.end(), [&now](const Ask& ask) { return Unchanged(ask.request.known, now); });
      if (!unchanged) {
        EntryAsking asking;
        asking.beside = true;
        asking.foremost = [asks, path] { return ReadOnView(path, asks); };
        // Left once no asker shows the folder any more (the reader went
        // elsewhere, or is gone), nor one that asked since.
        asking.left = [asks, path] {
          if (!NoneShows(path, asks)) return false;
          ReadsInFlight& reads = InFlight();
          const std::lock_guard<std::mutex> lock(reads.mutex);
          const auto found = reads.next_of_path.find(path);
          return found == reads.next_of_path.end() || NoneShows(path, found->second);
        };
        // Rows shown as they come, for the asks of this read.
        asking.came = [&asks](std::vector<ListedEntry> so_far) {
          for (const Ask& ask : asks) {
            if (Gone(ask.shared)) continue;
            auto read = std::make_shared<FolderRead>(Arrange(ask.request, 0, so_far));
            read->partial = true;
            Deliver(ask.shared, std::move(read));
          }
        };
        error = ReadListedEntries(path, listed, stamp, EntriesLeading::kAskedApart, asking);
        left = asking.was_left;
      }
    }
    if (left) {
      // Its rows stand as they were; a reader that shows the folder again
      // reads it anew.
      Latest<Apart>().Supersede(path, nullptr);
      Abandon(asks);
    }
    std::shared_ptr<Apart> apart;
    if (!asks.empty() && !unchanged && !left) {
      if (error == 0) {
        apart = AskApart(path, asks, listed, stamp);
      } else {
        Latest<Apart>().Supersede(path, nullptr);
      }
    }
    // The answers that come after the rows are delivered after them.
    std::unique_lock<std::mutex> answers;
    if (apart) {
      answers = std::unique_lock<std::mutex>(apart->mutex);
      apart->delivered = true;
      listed = apart->Current();
    }
    // The results are handed over before the folder counts as read no
    // more: a read asked for later is delivered after them.
    for (std::size_t i = 0; i < asks.size() && !left; ++i) {
      if (unchanged) {
        auto same = std::make_shared<FolderRead>();
        same->path = path;
        same->unchanged = true;
        same->stamp = asks[i].request.known;
        Deliver(asks[i].shared, std::move(same));
        continue;
      }
      std::vector<ListedEntry> entries;
      if (i + 1 < asks.size()) {
        entries = listed;
      } else {
        entries = std::move(listed);
      }
      auto read = std::make_shared<FolderRead>(Arrange(asks[i].request, error, std::move(entries)));
      read->stamp = stamp;
      Deliver(asks[i].shared, std::move(read));
    }
    if (answers.owns_lock()) answers.unlock();
    const std::lock_guard<std::mutex> lock(reads.mutex);
    const auto found = reads.next_of_path.find(path);
    if (found->second.empty()) {
      reads.next_of_path.erase(found);
      return;
    }
    asks = std::move(found->second);
    found->second.clear();
  }
}

}  // namespace folivant::platform
