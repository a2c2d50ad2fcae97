#include "containers/rar/rar_archive_handle.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "containers/archive_calls.h"
#include "platform/background_close.h"
#include "platform/regular_file.h"

namespace folivant::rar {

// The libarchive callbacks over a decrypted view.
struct HandleAccess {
  static RarArchiveHandle* New() { return new RarArchiveHandle(); }

  static la_ssize_t Read(struct archive* a, void* data, const void** buffer) {
    auto* self = static_cast<RarArchiveHandle*>(data);
    self->buffer_.resize(64 * 1024);
    const std::int64_t got = self->stream_->Read(self->position_, self->buffer_.data(), self->buffer_.size());
    if (got < 0) {
      self->calls_->set_error(a, EIO, "the archive cannot be read");
      return ARCHIVE_FATAL;
    }
    self->position_ += static_cast<std::uint64_t>(got);
    *buffer = self->buffer_.data();
    return static_cast<la_ssize_t>(got);
  }

  static la_int64_t Skip(struct archive*, void* data, la_int64_t request) {
    auto* self = static_cast<RarArchiveHandle*>(data);
    if (request <= 0) return 0;
    const std::uint64_t skipped =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(request), self->stream_->size() - self->position_);
    self->position_ += skipped;
    return static_cast<la_int64_t>(skipped);
  }

  static la_int64_t Seek(struct archive* a, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<RarArchiveHandle*>(data);
    const auto size = static_cast<la_int64_t>(self->stream_->size());
    la_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<la_int64_t>(self->position_);
    if (whence == SEEK_END) base = size;
    if ((offset > 0 && base > size - offset) || base + offset < 0) {
      self->calls_->set_error(a, EIO, "seek outside the archive");
      return ARCHIVE_FATAL;
    }
    self->position_ = static_cast<std::uint64_t>(base + offset);
    return base + offset;
  }

  static struct archive*& Handle(RarArchiveHandle& h) { return h.handle_; }
  static const modules::ArchiveModule*& Calls(RarArchiveHandle& h) { return h.calls_; }
  static platform::UniqueFd& File(RarArchiveHandle& h) { return h.file_; }
  static std::unique_ptr<RarPlainStream>& Stream(RarArchiveHandle& h) { return h.stream_; }
};

namespace {

// A reader of both RAR layouts for `opened`, kept in it; nullptr when
// libarchive gives none or its module cannot be loaded.
struct archive* NewRarReader(RarArchiveHandle& opened) {
  const modules::ArchiveModule* calls = ArchiveCalls();
  if (calls == nullptr) return nullptr;
  struct archive* a = calls->read_new();
  if (a != nullptr) {
    calls->read_support_format_rar(a);
    calls->read_support_format_rar5(a);
    HandleAccess::Calls(opened) = calls;
    HandleAccess::Handle(opened) = a;
  }
  return a;
}

}  // namespace

RarArchiveHandle::~RarArchiveHandle() {
  // The handle reads the view: it goes first.
  if (handle_ != nullptr) calls_->read_free(handle_);
  // The file is closed away from here: a share gone away may hold the close,
  // and whoever lets go of the handle (the interface thread, or a worker
  // whose page is awaited) must not wait for it.
  platform::CloseInBackground(std::move(file_));
}

RarOpenResult OpenRarArchiveHandle(std::unique_ptr<RarPlainStream> stream, std::unique_ptr<RarArchiveHandle>& handle) {
  handle.reset();
  switch (stream->status()) {
    case RarPlainStream::Status::kOk: break;
    case RarPlainStream::Status::kUnreadable: return RarOpenResult::kOpenError;
    case RarPlainStream::Status::kNotRar: return RarOpenResult::kUnknownFormat;
    case RarPlainStream::Status::kWrongPassword: return RarOpenResult::kWrongPassword;
    case RarPlainStream::Status::kDamaged: return RarOpenResult::kDamaged;
  }
  std::unique_ptr<RarArchiveHandle> opened(HandleAccess::New());
  HandleAccess::Stream(*opened) = std::move(stream);
  struct archive* a = NewRarReader(*opened);
  if (a == nullptr) return RarOpenResult::kUnknownFormat;
  const modules::ArchiveModule& calls = opened->calls();
  if (calls.read_set_read_callback(a, &HandleAccess::Read) != ARCHIVE_OK ||
      calls.read_set_skip_callback(a, &HandleAccess::Skip) != ARCHIVE_OK ||
      calls.read_set_seek_callback(a, &HandleAccess::Seek) != ARCHIVE_OK ||
      calls.read_set_callback_data(a, opened.get()) != ARCHIVE_OK || calls.read_open1(a) != ARCHIVE_OK) {
    return RarOpenResult::kUnknownFormat;
  }
  handle = std::move(opened);
  return RarOpenResult::kOk;
}

RarOpenResult OpenRarArchiveHandle(const std::string& path, const std::string* password,
                                   std::unique_ptr<RarArchiveHandle>& handle, const KdfLimits& limits) {
  handle.reset();
  if (password != nullptr) return OpenRarArchiveHandle(RarPlainStream::OpenFile(path, *password, limits), handle);
  std::unique_ptr<RarArchiveHandle> opened(HandleAccess::New());
  // Opened here rather than by libarchive, which would wait on a named pipe.
  platform::UniqueFd& file = HandleAccess::File(*opened);
  file = platform::OpenRegularFile(path);
  if (!file.ok()) return RarOpenResult::kOpenError;
  struct archive* a = NewRarReader(*opened);
  if (a == nullptr || opened->calls().read_open_fd(a, file.get(), 64 * 1024) != ARCHIVE_OK) {
    return RarOpenResult::kUnknownFormat;
  }
  handle = std::move(opened);
  return RarOpenResult::kOk;
}

}  // namespace folivant::rar
