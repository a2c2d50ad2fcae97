#pragma once
// A reader that page workers borrow, one thread at a time. Pages are mostly
// read in order, and a reader left where its last extraction stopped lets
// the next page of a solid archive continue from there instead of decoding
// every entry before it again. A worker that finds the shelf empty (another
// worker has the reader) reads with a fresh reader of its own; of two
// readers put back, the shelf keeps one.
#include <memory>
#include <mutex>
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
  // Puts `reader` on the shelf when it is empty; else `reader` goes (after
  // the lock is let go, as a reader may close a file on the way).
  void PutBack(std::unique_ptr<Reader> reader) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_) {
        idle_ = std::move(reader);
        return;
      }
    }
    reader.reset();
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Reader> idle_;
};

}  // namespace folivant
