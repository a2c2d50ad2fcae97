#pragma once
// Opens libarchive reading handles over RAR archives: over the file as it
// is, or over its decrypted view (rar_plain_stream.h), which libarchive
// reads through our callbacks as if the archive had never been encrypted.
// Every reader of RAR archives in the program opens its handles here.
// libarchive is reached through its module: when the module cannot be
// loaded, an open fails as when libarchive gives no handle.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "containers/rar/rar_plain_stream.h"
#include "modules/archive_module.h"
#include "platform/unique_fd.h"

namespace folivant::rar {

class RarArchiveHandle {
 public:
  ~RarArchiveHandle();
  RarArchiveHandle(const RarArchiveHandle&) = delete;
  RarArchiveHandle& operator=(const RarArchiveHandle&) = delete;

  // The handle, opened and ready for archive_read_next_header.
  struct archive* get() const { return handle_; }
  // The libarchive calls (containers/archive_calls.h) to make on the handle
  // and its entries; there while get() is not null.
  const modules::ArchiveModule& calls() const { return *calls_; }
  // The decrypted view the handle reads; null when it reads the file.
  RarPlainStream* plain_stream() const { return stream_.get(); }

 private:
  friend struct HandleAccess;
  RarArchiveHandle() = default;

  // The archive file when the handle reads it as it is; closed after the
  // handle is freed.
  platform::UniqueFd file_;
  const modules::ArchiveModule* calls_ = nullptr;
  struct archive* handle_ = nullptr;
  std::unique_ptr<RarPlainStream> stream_;
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> buffer_;
};

enum class RarOpenResult {
  kOk,
  kOpenError,      // the file cannot be opened
  kUnknownFormat,  // not a RAR archive (or no libarchive handle)
  kWrongPassword,  // the encrypted headers do not open with the password
  kDamaged,        // the encrypted headers cannot be walked
};

// Opens `path`. With `password` null the file is read as it is: encrypted
// data then comes out encrypted and encrypted headers end the walk, so
// pass a password whenever the archive holds anything encrypted (reading
// through the decrypted view costs one walk of the headers when opening).
RarOpenResult OpenRarArchiveHandle(const std::string& path, const std::string* password,
                                   std::unique_ptr<RarArchiveHandle>& handle, const KdfLimits& limits = {});

// Opens a handle over a view built elsewhere (e.g. from bytes in memory).
RarOpenResult OpenRarArchiveHandle(std::unique_ptr<RarPlainStream> stream, std::unique_ptr<RarArchiveHandle>& handle);

}  // namespace folivant::rar
