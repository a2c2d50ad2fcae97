#include "containers/rar_backend.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window_helpers.h"
#include "containers/backend_guard.h"
#include "containers/container_members.h"
#include "containers/extract_failure.h"
#include "containers/free_space_message.h"
#include "containers/read_off_interface.h"
#include "containers/reader_shelf.h"
#include "containers/unreadable_file.h"
#include "containers/rar/rar_archive_handle.h"
#include "containers/rar/rar_forward_reader.h"
#include "containers/rar/rar_headers.h"
#include "containers/rar/rar_plain_stream.h"
#include "containers/zip/crc32.h"
#include "containers/zip/entry_output.h"
#include "containers/zip/zip_messages.h"
#include "platform/file_identity.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "text/language.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

using platform::MsgIcon;

std::string Catalogue(const char* key) { return LanguageCatalogue().GetString(key); }

// One libarchive reading handle over a RAR file, or over its decrypted
// view, closed on every path.
class RarReader {
 public:
  // password: null reads the file as it is (see OpenRarArchiveHandle).
  rar::RarOpenResult Open(const std::string& path, const std::string* password) {
    const rar::RarOpenResult result = rar::OpenRarArchiveHandle(path, password, opened_);
    handle_ = opened_ ? opened_->get() : nullptr;
    return result;
  }
  // The decrypted view, null when the file is read as it is.
  rar::RarPlainStream* plain() const { return opened_ ? opened_->plain_stream() : nullptr; }

  enum class Next { kEntry, kEnd, kBroken, kDamaged };
  Next NextEntry() {
    const int code = calls().read_next_header(handle_, &entry_);
    // The decrypted view ends before a header that would not open: the
    // archive is damaged there, not at its end.
    if (code == ARCHIVE_EOF) return plain() != nullptr && plain()->damaged() ? Next::kDamaged : Next::kEnd;
    return code == ARCHIVE_OK || code == ARCHIVE_WARN ? Next::kEntry : Next::kBroken;
  }

  std::string Name() const {
    const char* name = calls().entry_pathname_utf8(entry_);
    if (name == nullptr) name = calls().entry_pathname(entry_);
    return name != nullptr ? name : "";
  }
  // A hard link comes as a regular file naming its target.
  bool IsRegularFile() const {
    return calls().entry_filetype(entry_) == AE_IFREG && calls().entry_hardlink(entry_) == nullptr;
  }
  bool FlaggedEncrypted() const { return calls().entry_is_encrypted(entry_) != 0; }

  bool SkipData() { return calls().read_data_skip(handle_) == ARCHIVE_OK; }

 private:
  // The calls of the open handle: only after a successful Open.
  const modules::ArchiveModule& calls() const { return opened_->calls(); }

  std::unique_ptr<rar::RarArchiveHandle> opened_;
  struct archive* handle_ = nullptr;
  struct archive_entry* entry_ = nullptr;
};

// A wrong password and an unwritable work folder fail every page alike:
// they are noted for the caller, and told unless already told.
void Report(bool report_errors, const std::string& archive, int code) {
  ExtractFailure cause = ExtractFailure::kPage;
  if (code == kRarWrongPassword) cause = ExtractFailure::kWrongPassword;
  if (code == kRarCreateError) cause = ExtractFailure::kWorkFolder;
  if (cause != ExtractFailure::kPage) NoteExtractFailure(cause);
  if (report_errors && FailureMessageDue(cause)) ShowRarError(GetFileNamePart(archive), code);
}

// An entry of `bytes` that could not be written to `folder`: the work
// folder's failure, told as a shortage of space when that is its cause.
void ReportWriteFailure(bool report_errors, const std::string& archive, const std::string& folder,
                        std::uint64_t bytes) {
  const std::optional<std::string> short_space = ShortSpaceExtractionText(archive, folder, bytes);
  if (!short_space) {
    Report(report_errors, archive, kRarCreateError);
    return;
  }
  NoteExtractFailure(ExtractFailure::kWorkFolder);
  if (report_errors && FailureMessageDue(ExtractFailure::kWorkFolder)) {
    StopAutoShow();
    platform::ShowMessageBox(Catalogue("ERROR"), *short_space, MsgIcon::Critical);
  }
}

// Whether the `index`-th file entry of the walk is encrypted, by our own
// reading of the headers or by libarchive's flag.
template <typename Reader>
bool EntryEncrypted(const std::vector<rar::RarFileHeader>& files, std::size_t index, const Reader& reader) {
  return reader.FlaggedEncrypted() || (index < files.size() && files[index].encrypted);
}

// The failures before any entry is read: true when the archive can be walked.
bool UsableArchive(const rar::RarHeaderScan& scan, const std::string& archive, bool report_errors) {
  // Headers that could not be read for a failed read of the file: the file
  // is told as one that cannot be read, not as one of no known format.
  if (scan.read_error != 0) {
    if (report_errors) {
      StopAutoShow();
      ShowUnreadableFile(archive, scan.read_error);
    }
    return false;
  }
  if (scan.unreadable) {
    Report(report_errors, archive, kRarOpenError);
    return false;
  }
  if (scan.layout == rar::RarLayout::kNone) {
    Report(report_errors, archive, kRarUnknownFormat);
    return false;
  }
  return true;
}

// Reports a failed open; true for kOk.
bool OpenSucceeded(rar::RarOpenResult result, const std::string& archive, bool report_errors) {
  switch (result) {
    case rar::RarOpenResult::kOk: return true;
    case rar::RarOpenResult::kOpenError: Report(report_errors, archive, kRarOpenError); break;
    case rar::RarOpenResult::kUnknownFormat: Report(report_errors, archive, kRarUnknownFormat); break;
    case rar::RarOpenResult::kWrongPassword: Report(report_errors, archive, kRarWrongPassword); break;
    case rar::RarOpenResult::kDamaged: Report(report_errors, archive, kRarBadData); break;
  }
  return false;
}

// The file entries in walk order: from the decrypted view when the reader
// has one (the only place the names of encrypted headers are), else from
// the scan of the file.
template <typename Reader>
const std::vector<rar::RarFileHeader>& WalkFiles(const Reader& reader, const rar::RarHeaderScan& scan) {
  return reader.plain() != nullptr ? reader.plain()->files() : scan.files;
}

// An entry as the archive reader's walk met it.
struct WalkedEntry {
  std::string name;
  bool link_or_folder = false;
  bool encrypted = false;
  // False: its data could not be passed over, and the walk ended there.
  bool passed = true;
};

// The archive reader's walk of an archive, to where it ends or fails.
struct ReaderWalk {
  rar::RarOpenResult opened = rar::RarOpenResult::kOk;
  std::vector<WalkedEntry> entries;
  // A header after the last entry could not be read.
  bool broken = false;
};

// Walks `archive` with the archive reader, through the decrypted view with
// `password` when given. It reads the file only and touches nothing
// shared, so it may run on a worker.
ReaderWalk WalkWithReader(const std::string& archive, const std::optional<PasswordCopy>& password,
                          const rar::RarHeaderScan& scan) {
  ReaderWalk walk;
  RarReader reader;
  walk.opened = reader.Open(archive, password ? &password->text() : nullptr);
  if (walk.opened != rar::RarOpenResult::kOk) return walk;
  const std::vector<rar::RarFileHeader>& files = WalkFiles(reader, scan);
  for (std::size_t index = 0;; ++index) {
    const RarReader::Next next = reader.NextEntry();
    if (next == RarReader::Next::kEnd) break;
    if (next != RarReader::Next::kEntry) {
      walk.broken = true;
      break;
    }
    WalkedEntry entry;
    entry.name = reader.Name();
    entry.link_or_folder = !reader.IsRegularFile();
    entry.encrypted = EntryEncrypted(files, index, reader);
    entry.passed = reader.SkipData();
    walk.entries.push_back(std::move(entry));
    if (!walk.entries.back().passed) break;
  }
  return walk;
}

// `away`: the file is read on a worker while the interface thread waits
// (read_off_interface.h); nothing is listed when the wait was given up.
bool ListInto(const rar::RarHeaderScan& scan, const std::string& archive, PageEntries& list, bool allow_prompt,
              bool report_errors, bool want_info, std::string& info_entry, std::string& presentation_entry,
              PasswordPrompt* prompt, bool away = false) {
  if (!UsableArchive(scan, archive, report_errors)) return false;
  const std::string* password = nullptr;
  if (scan.headers_encrypted && allow_prompt) {
    // Encrypted headers: nothing can be listed before the password is known.
    if (!AskArchivePassword(archive, prompt)) return false;
    password = &GetArchivePasswordState().ArchivePassword;
  }
  // The encrypted headers' question stands for the pages too.
  PageListing listing(archive, want_info, static_cast<std::size_t>(kRarListedPageLimit),
                      allow_prompt && password == nullptr, prompt);

  if (!scan.headers_encrypted && !scan.damaged && !scan.reader_may_differ) {
    // The walk of the headers went to the end: names and entry types as the
    // archive reader gives them, without unpacking anything (skipping an
    // entry of a solid archive in the reader would decode it).
    for (const rar::RarFileHeader& file : scan.files) {
      if (listing.full()) break;
      if (!listing.Add(file.name, !file.plain_file, file.encrypted)) return false;
    }
  } else if (!scan.headers_encrypted || allow_prompt) {
    // Without a prompt, encrypted headers leave the archive without pages.
    // A walk that stopped early or met what the archive reader handles in
    // its own way: the reader lists the archive, up to where it fails. The
    // walk reads the whole file first; the listing then takes its entries
    // in order, asking and telling as it goes.
    // The walk's copies of the header password (the lambda's, and those of
    // whoever carries it to the worker) wipe themselves when they go.
    const std::optional<PasswordCopy> key =
        password ? std::optional<PasswordCopy>(std::in_place, *password) : std::nullopt;
    std::function<ReaderWalk()> walk = [archive, key, scan] { return WalkWithReader(archive, key, scan); };
    const std::optional<ReaderWalk> walked =
        away ? ReadOffInterface<ReaderWalk>(archive, report_errors, std::move(walk)) : walk();
    if (!walked || !OpenSucceeded(walked->opened, archive, report_errors)) return false;
    for (const WalkedEntry& entry : walked->entries) {
      if (listing.full()) break;
      // Links and folders are never pages.
      if (!listing.Add(entry.name, entry.link_or_folder, entry.encrypted)) return false;
      if (!entry.passed) {
        // Pages collected before the damage are kept, as at the archive's end.
        if (listing.has_pages()) break;
        Report(report_errors, archive, kRarBadData);
        return false;
      }
    }
    // The header after the last entry taken was unreadable (a full listing
    // never reached it).
    if (walked->broken && !listing.full()) {
      Report(report_errors, archive, kRarBadData);
      return false;
    }
  }
  return listing.Finish(report_errors, list, info_entry, presentation_entry);
}

// The error code of a read that did not finish: kRarNoMemory for an entry
// beyond the reader's cap, else `failure`.
int ReadFailure(rar::RarForwardReader::Read read, int failure) {
  return read == rar::RarForwardReader::Read::kBeyondLimit ? kRarNoMemory : failure;
}

// Reads a plain entry and checks it against its header's CRC: libarchive
// does not check every kind of entry (stored 5.0 entries are handed out
// unchecked). An entry whose header the walk did not reach, or whose size
// differs from it, is left to libarchive. The header is copied before
// reading, since a failed read drops the handle and the decrypted view that
// may hold `files`. Returns 0 or the error code.
int ReadPlainEntry(rar::RarForwardReader& reader, const std::vector<rar::RarFileHeader>& files, std::size_t index,
                   std::vector<std::uint8_t>& content, std::uint64_t max_bytes, bool& cut) {
  const std::optional<rar::RarFileHeader> header =
      index < files.size() ? std::optional<rar::RarFileHeader>(files[index]) : std::nullopt;
  const rar::RarForwardReader::Read read = reader.ReadData(content, max_bytes);
  // The start of an entry cannot be checked against the checksum of the whole.
  cut = read == rar::RarForwardReader::Read::kCut;
  if (cut) return 0;
  if (read != rar::RarForwardReader::Read::kDone) return ReadFailure(read, kRarBadData);
  if (!header || !header->crc32 || header->unpacked_size != content.size()) return 0;
  return zip::Crc32(content.data(), content.size()) == *header->crc32 ? 0 : kRarBadData;
}

// Reads an encrypted entry through the decrypted view. A wrong password is
// told by the entry's check value before anything is decrypted; where
// there is none, a failure cannot be told from damage and counts as a
// wrong password. Returns 0 or the error code.
int ReadEncryptedEntry(rar::RarForwardReader& reader, std::size_t index, std::vector<std::uint8_t>& content,
                       std::uint64_t max_bytes, bool& cut) {
  rar::RarPlainStream* plain = reader.plain();
  if (plain == nullptr || index >= plain->crypto().size()) return kRarWrongPassword;
  const rar::PasswordVerdict verdict = plain->CheckPassword(index);
  if (verdict == rar::PasswordVerdict::kWrong) return kRarWrongPassword;
  const int failure = verdict == rar::PasswordVerdict::kRight ? kRarBadData : kRarWrongPassword;
  if (plain->crypto()[index].undecryptable) return failure;
  const std::uint64_t expected_size = plain->files()[index].unpacked_size;
  // A failed read drops the handle, and the view with it.
  const rar::RarForwardReader::Read read = reader.ReadData(content, max_bytes);
  cut = read == rar::RarForwardReader::Read::kCut;
  if (cut) return 0;
  if (read != rar::RarForwardReader::Read::kDone) return ReadFailure(read, failure);
  if (content.size() != expected_size) return failure;
  const std::optional<bool> crc_matches = plain->CrcMatches(index, zip::Crc32(content.data(), content.size()));
  return crc_matches.value_or(true) ? 0 : failure;
}

// What an extraction came to: 0 done, else the error code of its failure;
// -1 a failure told by no message (the entry is not there, or is a link or
// a folder).
struct RarExtraction {
  int failure = 0;
  // The file could not be written (failure kRarCreateError): of how many
  // bytes.
  bool write_failed = false;
  std::uint64_t bytes = 0;
  // An encrypted entry was read whole and checked with the password.
  bool proved_password = false;
};

// The error code of a failed open, 0 for kOk.
int OpenFailure(rar::RarOpenResult result) {
  switch (result) {
    case rar::RarOpenResult::kOk: return 0;
    case rar::RarOpenResult::kOpenError: return kRarOpenError;
    case rar::RarOpenResult::kUnknownFormat: return kRarUnknownFormat;
    case rar::RarOpenResult::kWrongPassword: return kRarWrongPassword;
    case rar::RarOpenResult::kDamaged: return kRarBadData;
  }
  return kRarOpenError;
}

// Extracts `entry` with `reader`, decrypting with `password` when the
// archive has anything encrypted. Shows nothing, notes nothing and touches
// no shared state: the callers tell what failed, or leave it to be told.
// `reader` continues from where the last extraction left it when `entry`
// lies ahead of it in the same archive (see rar_forward_reader.h).
RarExtraction ExtractWith(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                          const std::string& dest_name, rar::RarForwardReader& reader, std::uint64_t max_bytes,
                          const std::string& password) {
  RarExtraction result;
  const rar::RarHeaderScan& scan = reader.HeaderScan(archive);
  if (scan.unreadable || scan.layout == rar::RarLayout::kNone) {
    result.failure = scan.unreadable ? kRarOpenError : kRarUnknownFormat;
    return result;
  }
  const bool any_encrypted = scan.headers_encrypted || std::any_of(scan.files.begin(), scan.files.end(),
                                                                   [](const auto& f) { return f.encrypted; });
  if ((result.failure = OpenFailure(reader.Start(archive, any_encrypted ? &password : nullptr, entry))) != 0)
    return result;
  // The view's list lives as long as the handle: it is read only while the
  // handle is known to be open.
  const std::vector<rar::RarFileHeader>& files = WalkFiles(reader, scan);
  bool last_encrypted = false;
  for (;;) {
    const rar::RarForwardReader::Next next = reader.NextEntry();
    if (next == rar::RarForwardReader::Next::kEnd) {
      result.failure = -1;
      return result;
    }
    if (next != rar::RarForwardReader::Next::kEntry) {
      // A header after an encrypted entry that libarchive cannot read may
      // come from a wrong password; a header the decrypted view could not
      // open after earlier ones did is damage.
      const bool maybe_password = next == rar::RarForwardReader::Next::kBroken && last_encrypted;
      result.failure = maybe_password ? kRarWrongPassword : kRarBadData;
      return result;
    }
    const std::size_t index = reader.Index();
    last_encrypted = EntryEncrypted(files, index, reader);
    if (reader.Name() != entry) continue;
    // A link is never created and never followed; a folder is no file.
    if (!reader.IsRegularFile()) {
      result.failure = -1;
      return result;
    }
    std::vector<std::uint8_t> content;
    bool cut = false;
    // libarchive alone would hand back the encrypted bytes as if they were
    // the content: they come through the decrypted view, checked.
    result.failure = last_encrypted ? ReadEncryptedEntry(reader, index, content, max_bytes, cut)
                                    : ReadPlainEntry(reader, files, index, content, max_bytes, cut);
    if (result.failure != 0) return result;
    if (!zip::WriteEntryFile(dest_name, dest_folder, content.data(), content.size(), 0, 0)) {
      // Nothing of the entry stays (the writer removes its temporary file).
      result.failure = kRarCreateError;
      result.write_failed = true;
      result.bytes = content.size();
      return result;
    }
    // Only a whole entry, checked, proves the password.
    result.proved_password = last_encrypted && !cut;
    return result;
  }
}

// ExtractWith the document's password, telling what fails (report_errors)
// and noting it, and reporting a page that proved the password.
bool ExtractInto(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                 const std::string& dest_name, bool report_errors, rar::RarForwardReader& reader,
                 std::uint64_t max_bytes) {
  const RarExtraction result = ExtractWith(archive, entry, dest_folder, dest_name, reader, max_bytes,
                                           GetArchivePasswordState().ArchivePassword);
  if (result.write_failed) {
    // A disk too full for the entry is said so.
    ReportWriteFailure(report_errors, archive, dest_folder, result.bytes);
    return false;
  }
  if (result.failure > 0) Report(report_errors, archive, result.failure);
  if (result.failure != 0) return false;
  if (result.proved_password) PasswordOpenedAPage();
  return true;
}

// The RAR extraction of a page worker: a reader of its own, seeded with
// the walk of the headers the back-end kept when the job started.
class RarWorkerExtraction final : public WorkerExtraction {
 public:
  RarWorkerExtraction(std::shared_ptr<const rar::RarScanCopy> listing, rar::RarHandleOpener open,
                      std::shared_ptr<ReaderShelf<rar::RarForwardReader>> shelf)
      : listing_(std::move(listing)), open_(std::move(open)), shelf_(std::move(shelf)) {}

  bool Extract(const std::string& entry, const std::string& dest_folder, const std::string& dest_name,
               const std::string& password, bool& proved_password) override {
    proved_password = false;
    // A file changed since its listing is left to the interface thread,
    // where the change is noticed.
    platform::FileIdentity now;
    if (!platform::IdentifyFile(listing_->path, now) || !(now == listing_->identity)) return false;
    std::unique_ptr<rar::RarForwardReader> reader = shelf_->Take();
    if (!reader) reader = std::make_unique<rar::RarForwardReader>(open_);
    reader->SeedHeaderScan(*listing_);
    RarExtraction result;
    try {
      const zip::ScopedZipThreadSilence quiet;
      result = ExtractWith(listing_->path, entry, dest_folder, dest_name, *reader, rar::kRarEntrySizeLimit,
                           password);
    } catch (...) {
      // Whatever failed is told when the page is loaded again.
      reader->Close();
      result.failure = -1;
    }
    shelf_->PutBack(std::move(reader));
    proved_password = result.failure == 0 && result.proved_password;
    return result.failure == 0;
  }

 private:
  std::shared_ptr<const rar::RarScanCopy> listing_;
  rar::RarHandleOpener open_;
  std::shared_ptr<ReaderShelf<rar::RarForwardReader>> shelf_;
};

}  // namespace

std::string RarErrorText(const std::string& archive_file_name, int code) {
  std::string text = archive_file_name;
  switch (code) {
    case kRarBadData: return text + ":File header broken";
    case kRarBadArchive: return text + ": Bad volume";
    case kRarUnknownFormat: return text + ": " + Catalogue("UNKNOWN_FORMAT");
    case kRarOpenError: return text + ": Volume open error";
    case kRarCreateError: return text + ": File create error";
    case kRarCloseError: return text + ": File close error";
    case kRarReadError: return text + ": Read error";
    case kRarWriteError: return text + ": Write error";
    case kRarWrongPassword: return text + ":File header broken \u00BF\u00BF" + Catalogue("WRONG_PASSWORD") + "??";
    default: return text + ": Error";
  }
}

void ShowRarError(const std::string& archive_file_name, int code) {
  StopAutoShow();
  // ShowMessageBox's frame hook takes the program's windows off the top
  // level around the box.
  platform::ShowMessageBox(Catalogue("ERROR"), RarErrorText(archive_file_name, code), MsgIcon::Critical);
}

bool ListRarPages(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
                  bool want_info, std::string& info_entry, std::string& presentation_entry,
                  PasswordPrompt* prompt) {
  return GuardedBackendCall(report_errors, false, [&] {
    return ListInto(rar::ScanRarFile(archive), archive, list, allow_prompt, report_errors, want_info, info_entry,
                    presentation_entry, prompt);
  });
}

bool ExtractRarEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors) {
  rar::RarForwardReader reader;
  return ExtractRarEntry(archive, entry, dest_folder, dest_name, report_errors, reader);
}

bool ExtractRarEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors, rar::RarForwardReader& reader) {
  return GuardedBackendCall(report_errors, true, [&] {
    return ExtractInto(archive, entry, dest_folder, dest_name, report_errors, reader, rar::kRarEntrySizeLimit);
  });
}

bool ExtractRarEntryQuietly(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, const std::string& password, std::uint64_t max_bytes) {
  rar::RarForwardReader reader;
  return ExtractRarEntryQuietly(archive, entry, dest_folder, dest_name, password, max_bytes, reader);
}

bool ExtractRarEntryQuietly(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, const std::string& password, std::uint64_t max_bytes,
                            rar::RarForwardReader& reader) {
  try {
    const zip::ScopedZipThreadSilence quiet;
    return ExtractWith(archive, entry, dest_folder, dest_name, reader, max_bytes, password).failure == 0;
  } catch (...) {
    // The handle is left in no known state: the next call opens it again.
    reader.Close();
    return false;
  }
}

bool RarBackend::List(const std::string& archive, PageEntries& pages, const ListRequest& request) {
  ListRequestEntries entries(request);
  return GuardedBackendCall(request.report_errors, false, [&] {
    // The headers are walked on a worker by a reader of its own (a mount
    // that hangs its reads holds the worker, not the window), then handed
    // to the kept reader, so that the first extraction finds the walk
    // there; a copy is listed, since the lock must not be held while a
    // password is asked for.
    using Walker = std::shared_ptr<rar::RarForwardReader>;
    const std::optional<Walker> walked =
        ReadOffInterface<Walker>(archive, request.report_errors, [archive] {
          auto walker = std::make_shared<rar::RarForwardReader>();
          walker->HeaderScan(archive);
          return walker;
        });
    if (!walked) return false;
    rar::RarHeaderScan scan;
    {
      const std::lock_guard<std::mutex> lock(reader_mutex_);
      scan = reader_.TakeHeaderScan(**walked);
    }
    return ListInto(scan, archive, pages, request.allow_prompt, request.report_errors, request.want_info,
                    entries.info(), entries.presentation(), prompt_, /*away=*/true);
  });
}

bool RarBackend::Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                         const std::string& dest_name, bool report_errors) {
  // The opening engine and the page loader call from the interface thread
  // (the pre-extraction child is a process with a back-end of its own); the
  // lock keeps the kept handle whole should another thread extract too.
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  return ExtractRarEntry(archive, entry, dest_folder, dest_name, report_errors, reader_);
}

bool RarBackend::ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                              const std::string& dest_name, std::uint64_t max_bytes) {
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  return GuardedBackendCall(false, true, [&] {
    return ExtractInto(archive, entry, dest_folder, dest_name, false, reader_, max_bytes);
  });
}

bool RarBackend::AskPasswordAgain(const std::string& archive) { return AskArchivePassword(archive, prompt_); }

std::shared_ptr<WorkerExtraction> RarBackend::ExtractionForWorker(const std::string& archive) {
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  listing_copy_ = reader_.CopyHeaderScan(listing_copy_);
  if (!listing_copy_ || listing_copy_->path != archive) return nullptr;
  return std::make_shared<RarWorkerExtraction>(listing_copy_, reader_.Opener(), worker_readers_.Of(archive));
}

void RarBackend::LetGoOfAllBut(const std::string& archive) {
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  if (reader_.OpenPath() != archive) reader_.Close();
  if (listing_copy_ && listing_copy_->path != archive) listing_copy_.reset();
  worker_readers_.CloseUnlessOf(archive);
}

}  // namespace folivant
