#include "printing/own_page_readers.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "containers/ace_backend.h"
#include "containers/archive_password.h"
#include "containers/backend_guard.h"
#include "containers/rar_backend.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"

namespace folivant {
namespace {

// A ZIP container read through a reader of this object's own: its
// directory is read at the first extraction (and again for another
// container), never taken from the viewer's reader.
class OwnZipReader final : public ContainerBackend {
 public:
  explicit OwnZipReader(const std::string& password) : password_(password) {}

  bool List(const std::string&, PageEntries&, const ListRequest&) override { return false; }

  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool) override {
    return ExtractStart(archive, entry, dest_folder, dest_name, zip::kZipNoByteCap);
  }

  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override {
    return GuardedBackendCall(false, false, [&] {
      const zip::ScopedZipThreadSilence quiet;
      if (!read_ || *read_ != archive) {
        reader_ = std::make_unique<zip::CZip>();
        read_ = archive;
        readable_ = reader_->IsZipFile(archive) && reader_->FileCount() > 0;
      }
      return readable_ &&
             reader_->UnPackOneFile(archive, entry, dest_folder, dest_name, password_.text(), max_bytes) == zip::kZipDone;
    });
  }

 private:
  // Wiped when the readers go.
  PasswordCopy password_;
  std::unique_ptr<zip::CZip> reader_;
  // The container whose directory reader_ holds, and whether it could be read.
  std::optional<std::string> read_;
  bool readable_ = false;
};

// A RAR container read through a reading handle of this object's own,
// with the password given when the readers were made: the document's
// shared password is never read here, nor is a page that proved it told to
// the document.
class OwnRarReader final : public ContainerBackend {
 public:
  explicit OwnRarReader(const std::string& password) : password_(password) {}

  bool List(const std::string&, PageEntries&, const ListRequest&) override { return false; }

  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool) override {
    return ExtractStart(archive, entry, dest_folder, dest_name, rar::kRarEntrySizeLimit);
  }

  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override {
    return ExtractRarEntryQuietly(archive, entry, dest_folder, dest_name, password_.text(), max_bytes, reader_);
  }

 private:
  // Wiped when the readers go.
  PasswordCopy password_;
  rar::RarForwardReader reader_;
};

// The 7z back-end unpacks the whole container when it opens and lists the
// unpacked files by their full paths: a page is that file, linked (or else
// copied) to where the page loader wants it.
class UnpackedFileReader final : public ContainerBackend {
 public:
  bool List(const std::string&, PageEntries&, const ListRequest&) override { return false; }

  bool Extract(const std::string&, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool) override {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(entry, error))) return false;
    const fs::path dest = fs::path(dest_folder) / dest_name;
    fs::remove(dest, error);
    fs::create_hard_link(entry, dest, error);
    if (!error) return true;
    return fs::copy_file(entry, dest, fs::copy_options::overwrite_existing, error) && !error;
  }
};

}  // namespace

OwnPageReaders::OwnPageReaders(const std::string& password) {
  readers_[static_cast<std::size_t>(ContainerFormat::Zip)] = std::make_unique<OwnZipReader>(password);
  readers_[static_cast<std::size_t>(ContainerFormat::Rar)] = std::make_unique<OwnRarReader>(password);
  readers_[static_cast<std::size_t>(ContainerFormat::Ace)] = std::make_unique<AceBackend>();
  readers_[static_cast<std::size_t>(ContainerFormat::SevenZip)] = std::make_unique<UnpackedFileReader>();
}

OwnPageReaders::~OwnPageReaders() = default;

std::array<ContainerBackend*, 4> OwnPageReaders::Backends() const {
  std::array<ContainerBackend*, 4> backends{};
  for (std::size_t index = 0; index < readers_.size(); ++index) backends[index] = readers_[index].get();
  return backends;
}

}  // namespace folivant
