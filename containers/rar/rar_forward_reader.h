#pragma once
// A libarchive reading handle over one RAR archive, kept between
// extractions and moved only forward.
//
// In a solid archive every entry is compressed as the continuation of the
// ones before it, so reading entry n from a fresh handle decodes entries
// 1 … n-1 first. Pages are mostly read in order; keeping the handle where
// the last extraction left it makes reading page n after page m < n cost
// only the entries between them. A request for an entry the handle has
// already passed, for another archive (or the same path holding another
// file), or with another password starts a fresh handle from the first
// entry. The handle, with its open file and its decoder's window, is held
// until then or until Close.
//
// Not thread-safe: the owner serialises its calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "containers/archive_password.h"
#include "containers/rar/rar_archive_handle.h"
#include "containers/rar/rar_headers.h"
#include "platform/file_identity.h"

namespace folivant::rar {

// Opens a reading handle over the RAR file at `path`, ready for its first
// header: over the file as it is when `password` is null, else over its
// decrypted view (rar_archive_handle.h).
using RarHandleOpener = std::function<RarOpenResult(const std::string& path, const std::string* password,
                                                    std::unique_ptr<RarArchiveHandle>& handle)>;

// The largest entry ReadData reads: an entry is read whole into memory, so
// one that declares more, or turns out to hold more, is refused before
// more than the cap is held. 1 GiB holds any page the picture decoder
// takes (its largest picture is 1 GiB of pixels).
inline constexpr std::uint64_t kRarEntrySizeLimit = std::uint64_t{1} << 30;

// The walk of the block headers a reader keeps (HeaderScan), copied for a
// reader on another thread: the file it was made of, and that file's
// identity then.
struct RarScanCopy {
  std::string path;
  platform::FileIdentity identity;
  RarHeaderScan scan;
};

// OpenRarArchiveHandle with its usual limits.
RarOpenResult OpenRarHandle(const std::string& path, const std::string* password,
                            std::unique_ptr<RarArchiveHandle>& handle);

class RarForwardReader {
 public:
  explicit RarForwardReader(RarHandleOpener open = OpenRarHandle);
  ~RarForwardReader();
  RarForwardReader(const RarForwardReader&) = delete;
  RarForwardReader& operator=(const RarForwardReader&) = delete;

  // Makes the reader ready to walk towards `entry` of the archive at `path`:
  // the kept handle when it is over the same file with the same password
  // (null: the file read as it is) and has not read the header of `entry`
  // yet, else a fresh one. Anything but kOk leaves no handle.
  RarOpenResult Start(const std::string& path, const std::string* password, const std::string& entry);

  // kDamaged: the decrypted view ended before a header it could not open,
  // so the archive is damaged there rather than at its end.
  enum class Next { kEntry, kEnd, kBroken, kDamaged };
  // Reads the next header (skipping what is left of the current entry's
  // data). The end of the archive and a broken header drop the handle.
  Next NextEntry();

  // The decrypted view the handle reads; null when it reads the file as it
  // is or there is no handle. Valid until the handle is dropped.
  RarPlainStream* plain() const { return opened_ ? opened_->plain_stream() : nullptr; }

  // The current entry: its position among all entries of the archive (0
  // for the first), its name (UTF-8 where the archive gives one), whether
  // it is a plain file (not a folder, nor a symbolic or hard link).
  std::size_t Index() const { return next_index_ - 1; }
  std::string Name() const;
  bool IsRegularFile() const;
  bool FlaggedEncrypted() const;

  // The whole content of the current entry. kFailed when it cannot be read,
  // kBeyondLimit when its header declares more than kRarEntrySizeLimit
  // bytes (nothing is read) or its data run past that; both drop the
  // handle. With `max_bytes` below the limit no more than that is read or
  // held: an entry with more gives its first `max_bytes` bytes and kCut
  // (whatever size its header declares), and the handle stays, ready for
  // the next header.
  enum class Read { kDone, kFailed, kBeyondLimit, kCut };
  Read ReadData(std::vector<std::uint8_t>& out, std::uint64_t max_bytes = kRarEntrySizeLimit);

  // Drops the handle; the next Start opens a fresh one.
  void Close();

  // The walk of the block headers of the archive at `path` (ScanRarFile),
  // kept while the file there stays the same: reading every header again
  // for every page would cost as much as the pages themselves.
  const RarHeaderScan& HeaderScan(const std::string& path);
  // Takes the walk `other` made (HeaderScan), as if this reader had made
  // it, and gives it. Lets the headers be walked by a reader of its own on
  // a worker.
  const RarHeaderScan& TakeHeaderScan(RarForwardReader& other);

  // A copy of the walk this reader keeps, for a reader of another thread
  // (SeedHeaderScan); `previous` itself when it is of the same file, null
  // when no walk is kept. Reads nothing of the file.
  std::shared_ptr<const RarScanCopy> CopyHeaderScan(const std::shared_ptr<const RarScanCopy>& previous) const;
  // Keeps `copy` as this reader's walk, unless it keeps one of that file
  // already: HeaderScan then walks the file again only when it changed.
  void SeedHeaderScan(const RarScanCopy& copy);

  // How this reader opens archives.
  const RarHandleOpener& Opener() const { return open_; }
  // The archive the kept handle reads; empty when there is no handle.
  std::string OpenPath() const { return handle_ != nullptr ? path_ : std::string(); }

 private:
  using FileIdentity = platform::FileIdentity;

  // The calls of the open handle: only while handle_ is not null.
  const modules::ArchiveModule& calls() const { return opened_->calls(); }

  RarHandleOpener open_;
  std::unique_ptr<RarArchiveHandle> opened_;
  struct archive* handle_ = nullptr;
  struct archive_entry* entry_ = nullptr;
  std::string path_;
  bool with_password_ = false;
  // Wiped when the handle goes to another password or the reader goes.
  PasswordCopy password_;
  FileIdentity identity_;
  // Names whose headers this handle has read: asking for one of them again
  // needs a fresh handle.
  std::unordered_set<std::string> passed_;
  std::size_t next_index_ = 0;

  bool scan_kept_ = false;
  std::string scan_path_;
  FileIdentity scan_identity_;
  RarHeaderScan scan_;
};

}  // namespace folivant::rar
