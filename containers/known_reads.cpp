#include "containers/known_reads.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "containers/container_kind.h"
#include "platform/background_close.h"
#include "platform/fs_fault.h"
#include "platform/read_failure.h"
#include "platform/regular_file.h"

namespace folivant {
namespace {

// The end of a file read in any case: a ZIP end record with the longest
// comment, the ZIP64 locator and record before it, and the end headers of
// the other formats.
constexpr std::uint64_t kPlainTail = 128 * 1024;

constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;

std::uint32_t Le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
std::uint64_t Le64(const char* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// Reads exactly `n` bytes at `offset`; false on an error or a short file.
bool ReadExactly(int fd, const std::string& path, std::uint64_t offset, std::string& out, std::size_t n) {
  out.resize(n);
  std::size_t got = 0;
  while (got < n) {
    if (const int fault = platform::CheckFsReadFault(path, offset + got, n - got)) {
      platform::NoteReadFailure(fault);
      return false;
    }
    const ssize_t r = ::pread(fd, out.data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) platform::NoteReadFailure(errno);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Where the ZIP directory the tail ends with begins, when the tail holds
// its end record (and, for ZIP64, its record); nothing otherwise. Only a
// hint of what to read ahead: the listing checks everything again.
std::optional<std::uint64_t> ZipDirectoryStart(const PreRead& read) {
  const std::string& tail = read.tail;
  if (tail.size() < kEndRecordSize) return std::nullopt;
  for (std::size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (Le32(&tail[i]) != kEndRecordSignature) continue;
    std::uint64_t start = Le32(&tail[i + 16]);
    if (i >= kZip64LocatorSize && Le32(&tail[i - kZip64LocatorSize]) == kZip64LocatorSignature) {
      const std::uint64_t record = Le64(&tail[i - kZip64LocatorSize + 8]);
      if (record < read.tail_offset || record - read.tail_offset + kZip64EndRecordSize > tail.size()) {
        return std::nullopt;
      }
      const char* r = &tail[static_cast<std::size_t>(record - read.tail_offset)];
      if (Le32(r) != kZip64EndRecordSignature) return std::nullopt;
      start = Le64(r + 48);
    }
    return start;
  }
  return std::nullopt;
}

thread_local const PreRead* known_here = nullptr;

// The read handed on by KeepPreRead.
std::mutex kept_lock;
std::shared_ptr<const PreRead> kept_read;

// The kept read of `path`, when the file is still the one it read. The
// kept read is let go at the first read ahead of any path: one that is not
// the document's is no longer the start's open, and the memory goes back.
std::shared_ptr<const PreRead> TakeKeptRead(const std::string& path) {
  std::shared_ptr<const PreRead> kept;
  {
    const std::lock_guard<std::mutex> lock(kept_lock);
    kept = std::move(kept_read);
    kept_read.reset();
  }
  if (!kept || kept->path != path) return nullptr;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const platform::FileIdentity now{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  return now == kept->identity ? kept : nullptr;
}

}  // namespace

std::uint64_t PreRead::KnownFrom(std::uint64_t offset) const {
  if (offset >= tail_offset && offset - tail_offset < tail.size()) return tail.size() - (offset - tail_offset);
  if (offset < head.size()) return head.size() - offset;
  return 0;
}

bool PreRead::Read(std::uint64_t offset, void* out, std::size_t n) const {
  if (offset <= head.size() && n <= head.size() - offset) {
    std::memcpy(out, head.data() + offset, n);
    return true;
  }
  if (offset >= tail_offset && offset - tail_offset <= tail.size() && n <= tail.size() - (offset - tail_offset)) {
    std::memcpy(out, tail.data() + (offset - tail_offset), n);
    return true;
  }
  return false;
}

std::shared_ptr<const PreRead> PreReadFile(const std::string& path) {
  if (path.empty() || platform::CheckFsFault(platform::FsOp::Open, path)) return nullptr;
  if (std::shared_ptr<const PreRead> kept = TakeKeptRead(path)) return kept;
  // Closed away from here once read: the listing that waits for this read
  // does not wait for the close too, which a share gone away may hold.
  const platform::BackgroundClosedFd fd(platform::OpenRegularFile(path));
  if (!fd.ok()) return nullptr;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return nullptr;
  auto read = std::make_shared<PreRead>();
  read->path = path;
  read->size = static_cast<std::uint64_t>(st.st_size);
  read->modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  read->identity = platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  const std::uint64_t size = read->size;
  if (!ReadExactly(fd.get(), path, 0, read->head, static_cast<std::size_t>(std::min(size, kPreReadHead)))) {
    return nullptr;
  }
  read->tail_offset = size - std::min(size, kPlainTail);
  if (read->tail_offset < read->head.size()) {
    // A small file: its head holds it whole.
    read->tail_offset = read->head.size();
  }
  if (!ReadExactly(fd.get(), path, read->tail_offset, read->tail, static_cast<std::size_t>(size - read->tail_offset))) {
    return nullptr;
  }
  // A directory that begins before the tail, and is not too large, is read
  // whole: the listing then needs nothing more of the file.
  const std::optional<std::uint64_t> directory = ZipDirectoryStart(*read);
  if (directory && *directory < read->tail_offset && size - *directory <= kPreReadTailCap) {
    const std::uint64_t from = std::max<std::uint64_t>(*directory, read->head.size());
    std::string before;
    if (!ReadExactly(fd.get(), path, from, before, static_cast<std::size_t>(read->tail_offset - from))) {
      return nullptr;
    }
    read->tail.insert(0, before);
    read->tail_offset = from;
  }
  read->fingerprint = FileFingerprintOf(fd.get(), path);
  return read;
}

void KeepPreRead(std::shared_ptr<const PreRead> read) {
  const std::lock_guard<std::mutex> lock(kept_lock);
  kept_read = std::move(read);
}

const PreRead* KnownRead(const std::string& path) {
  return known_here != nullptr && known_here->path == path ? known_here : nullptr;
}

KnownReadScope::KnownReadScope(std::shared_ptr<const PreRead> known) : known_(std::move(known)), outer_(known_here) {
  if (known_) known_here = known_.get();
}

KnownReadScope::~KnownReadScope() { known_here = outer_; }

}  // namespace folivant
