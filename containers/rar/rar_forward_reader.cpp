#include "containers/rar/rar_forward_reader.h"

#include <algorithm>
#include <utility>

namespace folivant::rar {

RarOpenResult OpenRarHandle(const std::string& path, const std::string* password,
                            std::unique_ptr<RarArchiveHandle>& handle) {
  return OpenRarArchiveHandle(path, password, handle);
}

RarForwardReader::RarForwardReader(RarHandleOpener open) : open_(std::move(open)) {}

RarForwardReader::~RarForwardReader() { Close(); }

void RarForwardReader::Close() {
  opened_.reset();
  handle_ = nullptr;
  entry_ = nullptr;
  passed_.clear();
  next_index_ = 0;
  // The password is kept only while a handle it opened is.
  password_.Wipe();
  with_password_ = false;
}

RarOpenResult RarForwardReader::Start(const std::string& path, const std::string* password,
                                     const std::string& entry) {
  FileIdentity identity;
  const bool identified = platform::IdentifyFile(path, identity);
  const bool same_password =
      (password != nullptr) == with_password_ && (password == nullptr || *password == password_.text());
  if (handle_ != nullptr && identified && path == path_ && same_password && identity == identity_ &&
      passed_.count(entry) == 0) {
    return RarOpenResult::kOk;
  }
  Close();
  const RarOpenResult result = open_ ? open_(path, password, opened_) : RarOpenResult::kOpenError;
  if (result != RarOpenResult::kOk || !opened_ || opened_->get() == nullptr) {
    opened_.reset();
    return result == RarOpenResult::kOk ? RarOpenResult::kOpenError : result;
  }
  handle_ = opened_->get();
  path_ = path;
  with_password_ = password != nullptr;
  password_ = password != nullptr ? PasswordCopy(*password) : PasswordCopy();
  // A file that cannot be identified is never taken for the same one again.
  identity_ = identified ? identity : FileIdentity{};
  return RarOpenResult::kOk;
}

const RarHeaderScan& RarForwardReader::HeaderScan(const std::string& path) {
  FileIdentity identity;
  const bool identified = platform::IdentifyFile(path, identity);
  if (!(scan_kept_ && identified && path == scan_path_ && identity == scan_identity_)) {
    scan_ = ScanRarFile(path);
    scan_path_ = path;
    scan_identity_ = identity;
    // A file that cannot be identified is walked again next time, and so
    // is one whose reads failed: they may work at the next look.
    scan_kept_ = identified && scan_.read_error == 0;
  }
  return scan_;
}

const RarHeaderScan& RarForwardReader::TakeHeaderScan(RarForwardReader& other) {
  scan_ = std::move(other.scan_);
  scan_path_ = std::move(other.scan_path_);
  scan_identity_ = other.scan_identity_;
  scan_kept_ = other.scan_kept_;
  other.scan_kept_ = false;
  return scan_;
}

std::shared_ptr<const RarScanCopy> RarForwardReader::CopyHeaderScan(
    const std::shared_ptr<const RarScanCopy>& previous) const {
  if (!scan_kept_) return nullptr;
  if (previous && previous->path == scan_path_ && previous->identity == scan_identity_) return previous;
  return std::make_shared<const RarScanCopy>(RarScanCopy{scan_path_, scan_identity_, scan_});
}

void RarForwardReader::SeedHeaderScan(const RarScanCopy& copy) {
  if (scan_kept_ && scan_path_ == copy.path && scan_identity_ == copy.identity) return;
  scan_ = copy.scan;
  scan_path_ = copy.path;
  scan_identity_ = copy.identity;
  scan_kept_ = true;
}

RarForwardReader::Next RarForwardReader::NextEntry() {
  if (handle_ == nullptr) return Next::kBroken;
  const int code = calls().read_next_header(handle_, &entry_);
  if (code == ARCHIVE_EOF) {
    const bool damaged = plain() != nullptr && plain()->damaged();
    Close();
    return damaged ? Next::kDamaged : Next::kEnd;
  }
  if (code != ARCHIVE_OK && code != ARCHIVE_WARN) {
    Close();
    return Next::kBroken;
  }
  ++next_index_;
  passed_.insert(Name());
  return Next::kEntry;
}

std::string RarForwardReader::Name() const {
  if (entry_ == nullptr) return "";
  const char* name = calls().entry_pathname_utf8(entry_);
  if (name == nullptr) name = calls().entry_pathname(entry_);
  return name != nullptr ? name : "";
}

bool RarForwardReader::IsRegularFile() const {
  // A hard link comes as a regular file naming its target.
  return entry_ != nullptr && calls().entry_filetype(entry_) == AE_IFREG && calls().entry_hardlink(entry_) == nullptr;
}

bool RarForwardReader::FlaggedEncrypted() const {
  return entry_ != nullptr && calls().entry_is_encrypted(entry_) != 0;
}

RarForwardReader::Read RarForwardReader::ReadData(std::vector<std::uint8_t>& out, std::uint64_t max_bytes) {
  out.clear();
  if (handle_ == nullptr || entry_ == nullptr) return Read::kFailed;
  // Past the limit nothing is held whatever the caller asked for.
  const bool may_cut = max_bytes < kRarEntrySizeLimit;
  if (!may_cut) max_bytes = kRarEntrySizeLimit;
  if (calls().entry_size_is_set(entry_) && calls().entry_size(entry_) > 0) {
    const auto declared = static_cast<std::uint64_t>(calls().entry_size(entry_));
    if (declared > kRarEntrySizeLimit && !may_cut) {
      Close();
      return Read::kBeyondLimit;
    }
    out.reserve(static_cast<std::size_t>(std::min(declared, max_bytes)));
  }
  // libarchive hands out the decoded data in place; it is copied straight
  // from there, with no chunk buffer between.
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int code = calls().read_data_block(handle_, &block, &size, &offset);
    if (code == ARCHIVE_EOF) return Read::kDone;
    if (code != ARCHIVE_OK && code != ARCHIVE_WARN) {
      Close();
      return Read::kFailed;
    }
    const auto start = static_cast<std::size_t>(offset);
    if (offset < 0 || start < out.size()) {
      Close();
      return Read::kFailed;
    }
    // Data past what the caller reads: the start is all it gets, and the
    // rest of the entry is never held (the next header skips it).
    if (may_cut && (start > max_bytes || size > max_bytes - start)) {
      const auto* bytes = static_cast<const std::uint8_t*>(block);
      if (start < max_bytes) {
        out.resize(start);
        out.insert(out.end(), bytes, bytes + (max_bytes - start));
      }
      // A gap up to the end of what is read is a hole of zero bytes.
      out.resize(static_cast<std::size_t>(max_bytes));
      return Read::kCut;
    }
    // A size that is not declared, or data beyond it, is held to the cap
    // as the data come.
    if (start > kRarEntrySizeLimit || size > kRarEntrySizeLimit - start) {
      Close();
      out.clear();
      return Read::kBeyondLimit;
    }
    // A gap before the block is a hole of zero bytes.
    out.resize(start);
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    out.insert(out.end(), bytes, bytes + size);
  }
}

}  // namespace folivant::rar
