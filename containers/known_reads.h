#pragma once
// What a question about a document already read of its file, handed to the
// open that follows it. The opening gate asks on a worker what a document
// is before it opens; for a file it also opens it and reads its head and
// its end, where a container's directory lies (PreReadFile). A mount whose
// server went away, but whose attributes are still cached, answers a stat
// and hangs an open or a read: read there, it holds the worker, not the
// window. The open then runs on the interface thread inside a
// KnownReadScope, and the readers of its first steps (the signature check,
// the ZIP listing, the content key of the reading position) take their bytes from the pre-read instead of asking the
// mount again; a read outside what is known goes to the file as before.
//
// What is known lives only while the open that asked for it runs, on the
// thread that runs it: the page workers and every later read see the file
// itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_identity.h"

namespace folivant {

struct PreRead {
  std::string path;
  // The file as it was read: its size, and its change time, in nanoseconds.
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  // Which file it was (device, inode, size, change time): what the open's
  // document watch takes as the file opened, without a stat of its own.
  platform::FileIdentity identity;
  // The first bytes of the file.
  std::string head;
  // The bytes from tail_offset to the end of the file.
  std::uint64_t tail_offset = 0;
  std::string tail;
  // The file's content key (GetFileFingerprint), taken with the rest.
  std::optional<double> fingerprint;

  // Copies the `n` bytes at `offset` into `out` when the head or the tail
  // holds all of them; false otherwise.
  bool Read(std::uint64_t offset, void* out, std::size_t n) const;
  // How many bytes from `offset` on the head or the tail holds.
  std::uint64_t KnownFrom(std::uint64_t offset) const;
};

// The most a tail read ahead holds: a ZIP directory larger than this is
// read from the file by the open itself.
inline constexpr std::uint64_t kPreReadTailCap = std::uint64_t{4} << 20;
// The head read ahead: every signature a back-end checks, and the local
// header of a first entry.
inline constexpr std::uint64_t kPreReadHead = 64 * 1024;

// Opens the regular file `path` and reads its head and end: the last
// 128 KiB, and when it ends in a ZIP directory (ZIP64 too) that begins
// further back, the whole directory up to kPreReadTailCap. Null when it is
// not a regular file or cannot be read. Runs on a worker: it waits for the
// file's mount.
std::shared_ptr<const PreRead> PreReadFile(const std::string& path);

// Hands `read` to the next PreReadFile of its path, on any thread. The
// start reads the document it opens before any window shows; the opening
// gate asks the same a moment later and then, when the file is the one that
// was read (a stat: device, inode, size and change time), takes that read
// instead of reading the file once more. One read is kept, and taken once;
// the next read ahead of any other path lets it go.
void KeepPreRead(std::shared_ptr<const PreRead> read);

// What is known now, on this thread, of `path`: null unless an open of
// `path` runs inside a KnownReadScope.
const PreRead* KnownRead(const std::string& path);

// Makes `known` (null: nothing) known on this thread while it lives.
class KnownReadScope {
 public:
  explicit KnownReadScope(std::shared_ptr<const PreRead> known);
  ~KnownReadScope();
  KnownReadScope(const KnownReadScope&) = delete;
  KnownReadScope& operator=(const KnownReadScope&) = delete;

 private:
  std::shared_ptr<const PreRead> known_;
  const PreRead* outer_;
};

}  // namespace folivant
