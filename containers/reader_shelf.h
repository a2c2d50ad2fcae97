#pragma once
// A reader that page workers borrow, one thread at a time. Pages are mostly
// read in order, and a reader left where its last extraction stopped lets
// the next page of a solid archive continue from there instead of decoding
// every entry before it again. A worker that finds the shelf empty (another
// worker has the reader) reads with a fresh reader of its own; of two
// readers put back, the shelf keeps one. A shelf is closed when its
// document is left: the readers put back after that go at once.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace folivant {

template <typename Reader>
class ReaderShelf {
 public:
  // The reader on the shelf, or null when there is none.
  std::unique_ptr<Reader> Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::move(idle_);
  }
  // Puts `reader` on the shelf when it is empty and open; else `reader`
  // goes, after the lock is let go (the reader hands its file to a closing
  // thread, platform/background_close.h).
  void PutBack(std::unique_ptr<Reader> reader) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_ && !closed_) {
        idle_ = std::move(reader);
        return;
      }
    }
    reader.reset();
  }
  // The reader on the shelf goes, with the file it holds open and what it
  // keeps, and so does every reader put back from now on: the one a worker
  // still reads with goes when its job ends.
  void Close() {
    std::unique_ptr<Reader> idle;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      idle = std::move(idle_);
    }
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Reader> idle_;
  bool closed_ = false;
};

// The shelf of the container the page workers read: each container gets a
// shelf of its own, closed once another is read or the container is left,
// so that no reader of a container left stays open. Not thread-safe: the
// back-end that owns it serialises its calls.
template <typename Reader>
class ContainerShelf {
 public:
  // The shelf of `archive`: the one kept when it is of `archive`, else a
  // new one, the one kept closed.
  const std::shared_ptr<ReaderShelf<Reader>>& Of(const std::string& archive) {
    if (!shelf_ || archive_ != archive) Replace(archive);
    return shelf_;
  }
  // Closes the shelf kept unless it is of `archive`.
  void CloseUnlessOf(const std::string& archive) {
    if (shelf_ && archive_ != archive) Replace({});
  }

 private:
  void Replace(std::string archive) {
    if (shelf_) shelf_->Close();
    shelf_ = std::make_shared<ReaderShelf<Reader>>();
    archive_ = std::move(archive);
  }

  std::shared_ptr<ReaderShelf<Reader>> shelf_;
  std::string archive_;
};

}  // namespace folivant
