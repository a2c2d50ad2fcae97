#include "containers/ace_backend.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/manage_files.h"
#include "app/window_helpers.h"
#include "containers/ace/ace_decoder.h"
#include "containers/ace/ace_headers.h"
#include "containers/backend_guard.h"
#include "containers/container_members.h"
#include "containers/extract_failure.h"
#include "containers/free_space_message.h"
#include "containers/read_off_interface.h"
#include "containers/reader_shelf.h"
#include "containers/unreadable_file.h"
#include "containers/zip/entry_output.h"
#include "containers/zip/zip_messages.h"
#include "platform/file_identity.h"
#include "platform/message_box.h"
#include "text/language.h"

namespace folivant {
namespace {

using ace::AceStatus;
using platform::MsgIcon;

// An encrypted member (no ACE decryption here) and an unwritable work folder
// fail every page alike: they are noted for the caller.
void Report(bool report_errors, const std::string& archive, AceStatus status, bool writing = false) {
  ExtractFailure cause = ExtractFailure::kPage;
  if (status == AceStatus::Encrypted) cause = ExtractFailure::kEncrypted;
  if (writing) cause = ExtractFailure::kWorkFolder;
  if (cause != ExtractFailure::kPage) NoteExtractFailure(cause);
  if (report_errors && FailureMessageDue(cause)) ShowAceError(archive, status);
}

// Members that the listing reports: files with content.
bool Listed(const ace::AceMember& member) { return !member.folder() && member.original_size > 0; }

// Reads the directory of `archive`; Unreadable when the file cannot be opened.
ace::AceDirectory ReadDirectoryOf(const std::string& archive) {
  const ace::AceFileSource source(archive);
  if (!source.IsOpen()) {
    ace::AceDirectory unreadable;
    unreadable.status = AceStatus::Unreadable;
    return unreadable;
  }
  return ace::ReadAceDirectory(source);
}

bool ListInto(const ace::AceDirectory& directory, const std::string& archive, PageEntries& list, bool allow_prompt,
              bool report_errors, bool want_info, std::string& info_entry, std::string& presentation_entry,
              PasswordPrompt* prompt) {
  // Headers that could not be read for a failed read of the file: the file
  // is told as one that cannot be read, not as a damaged archive.
  if (directory.read_error != 0) {
    if (report_errors) {
      StopAutoShow();
      ShowUnreadableFile(archive, directory.read_error);
    }
    return false;
  }
  if (directory.status != AceStatus::Ok) {
    Report(report_errors, archive, directory.status);
    return false;
  }
  PageListing listing(archive, want_info, kAceListedPageLimit, allow_prompt, prompt);
  for (const ace::AceMember& member : directory.members) {
    if (listing.full()) break;
    if (!Listed(member)) continue;
    if (!listing.Add(ace::AceMemberName(member), false, member.encrypted())) return false;
  }
  return listing.Finish(report_errors, list, info_entry, presentation_entry);
}

// What an extraction came to: the status of its failure (Ok: none, or a
// file that could not be written), and whether it wrote the file.
struct AceExtraction {
  AceStatus status = AceStatus::Ok;
  bool written = false;
  // The file could not be written: of how many bytes.
  bool write_failed = false;
  std::uint64_t bytes = 0;
};

// Extracts `entry` with `reader`, showing nothing, noting nothing and
// touching no shared state: the callers tell what failed, or leave it to
// be told. `reader` continues from where the last extraction left it when
// `entry` lies ahead of it in the same archive (see ace_forward_reader.h).
AceExtraction ExtractWith(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                          const std::string& dest_name, ace::AceForwardReader& reader, std::uint64_t max_bytes) {
  AceExtraction result;
  const ace::AceDirectory& directory = reader.Directory(archive);
  if (directory.status != AceStatus::Ok) {
    result.status = directory.status;
    return result;
  }
  std::size_t index = 0;
  while (index < directory.members.size() &&
         !(Listed(directory.members[index]) && ace::AceMemberName(directory.members[index]) == entry)) {
    ++index;
  }
  if (index == directory.members.size()) {
    result.status = AceStatus::NoSuchMember;
    return result;
  }
  std::vector<std::uint8_t> content;
  result.status = reader.Read(index, content);
  if (result.status != AceStatus::Ok) return result;
  // Of a longer member only its start is written. The member is decoded
  // and checked whole (within the decoder's own size limit), so a solid
  // archive's decoder stays where the next page continues.
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(content.size(), max_bytes));
  // The destination name may ask for folders below the destination folder
  // (a page of a sub-folder in the pre-extraction cache): they are made
  // first, and nothing lands outside the destination folder. Nothing of
  // the entry stays when it fails (the writer removes its temporary file).
  result.written = zip::WriteEntryFile(dest_name, dest_folder, content.data(), kept, 0, 0);
  result.write_failed = !result.written;
  result.bytes = kept;
  return result;
}

// ExtractWith, telling what fails (report_errors) and noting it.
bool ExtractInto(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                 const std::string& dest_name, bool report_errors, ace::AceForwardReader& reader,
                 std::uint64_t max_bytes) {
  const AceExtraction result = ExtractWith(archive, entry, dest_folder, dest_name, reader, max_bytes);
  if (result.written) return true;
  if (!result.write_failed) {
    Report(report_errors, archive, result.status);
    return false;
  }
  // A disk too full for the entry is said so.
  const std::optional<std::string> short_space = ShortSpaceExtractionText(archive, dest_folder, result.bytes);
  if (!short_space) {
    Report(report_errors, archive, AceStatus::Ok, true);
  } else {
    NoteExtractFailure(ExtractFailure::kWorkFolder);
    if (report_errors && FailureMessageDue(ExtractFailure::kWorkFolder)) {
      StopAutoShow();
      platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), *short_space, MsgIcon::Critical);
    }
  }
  return false;
}

// The ACE extraction of a page worker: a reader of its own, seeded with the
// directory the back-end kept when the job started. ACE members are never
// decrypted: an encrypted one fails, and is told on the interface thread.
class AceWorkerExtraction final : public WorkerExtraction {
 public:
  AceWorkerExtraction(std::shared_ptr<const ace::AceDirectoryCopy> listing, ace::AceSourceOpener open,
                      std::shared_ptr<ReaderShelf<ace::AceForwardReader>> shelf)
      : listing_(std::move(listing)), open_(std::move(open)), shelf_(std::move(shelf)) {}

  bool Extract(const std::string& entry, const std::string& dest_folder, const std::string& dest_name,
               const std::string& /*password*/, bool& proved_password) override {
    proved_password = false;
    // A file changed since its listing is left to the interface thread,
    // where the change is noticed.
    platform::FileIdentity now;
    if (!platform::IdentifyFile(listing_->path, now) || !(now == listing_->identity)) return false;
    std::unique_ptr<ace::AceForwardReader> reader = shelf_->Take();
    if (!reader) reader = std::make_unique<ace::AceForwardReader>(open_);
    bool written = false;
    try {
      const zip::ScopedZipThreadSilence quiet;
      reader->SeedDirectory(*listing_);
      written = ExtractWith(listing_->path, entry, dest_folder, dest_name, *reader, ace::kAceMemberSizeLimit).written;
    } catch (...) {
      // Whatever failed is told when the page is loaded again.
      reader->Close();
    }
    shelf_->PutBack(std::move(reader));
    return written;
  }

 private:
  std::shared_ptr<const ace::AceDirectoryCopy> listing_;
  ace::AceSourceOpener open_;
  std::shared_ptr<ReaderShelf<ace::AceForwardReader>> shelf_;
};

}  // namespace

std::string AceErrorText(const std::string& archive, AceStatus status) {
  std::string text = archive + ": Error";
  if (status != AceStatus::Ok) text += "\n" + ace::AceStatusText(status);
  return text;
}

void ShowAceError(const std::string& archive, AceStatus status) {
  StopAutoShow();
  // ShowMessageBox's frame hook takes the program's windows off the top
  // level around the box.
  platform::ShowMessageBox(LanguageCatalogue().GetString("ERROR"), AceErrorText(archive, status), MsgIcon::Critical);
}

bool ListAcePages(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
                  bool want_info, std::string& info_entry, std::string& presentation_entry,
                  PasswordPrompt* prompt) {
  return GuardedBackendCall(report_errors, false, [&] {
    return ListInto(ReadDirectoryOf(archive), archive, list, allow_prompt, report_errors, want_info, info_entry,
                    presentation_entry, prompt);
  });
}

bool ExtractAceEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors) {
  ace::AceForwardReader reader;
  return ExtractAceEntry(archive, entry, dest_folder, dest_name, report_errors, reader);
}

bool ExtractAceEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors, ace::AceForwardReader& reader) {
  return GuardedBackendCall(report_errors, true, [&] {
    return ExtractInto(archive, entry, dest_folder, dest_name, report_errors, reader, ace::kAceMemberSizeLimit);
  });
}

bool ExtractAceEntryQuietly(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, std::uint64_t max_bytes) {
  try {
    const zip::ScopedZipThreadSilence quiet;
    ace::AceForwardReader reader;
    return ExtractWith(archive, entry, dest_folder, dest_name, reader, max_bytes).written;
  } catch (...) {
    return false;
  }
}

bool AceBackend::List(const std::string& archive, PageEntries& pages, const ListRequest& request) {
  ListRequestEntries entries(request);
  return GuardedBackendCall(request.report_errors, false, [&] {
    // The directory is read on a worker by a reader of its own (a mount that
    // hangs its reads holds the worker, not the window), then handed to the
    // kept reader, so that the first extraction finds it there; a copy is
    // listed, since the lock must not be held while a password is asked for.
    using Walker = std::shared_ptr<ace::AceForwardReader>;
    const std::optional<Walker> walked =
        ReadOffInterface<Walker>(archive, request.report_errors, [archive, open = reader_.Opener()] {
          auto walker = std::make_shared<ace::AceForwardReader>(open);
          walker->Directory(archive);
          return walker;
        });
    if (!walked) return false;
    ace::AceDirectory directory;
    {
      const std::lock_guard<std::mutex> lock(reader_mutex_);
      directory = reader_.TakeDirectory(**walked);
    }
    return ListInto(directory, archive, pages, request.allow_prompt, request.report_errors, request.want_info,
                    entries.info(), entries.presentation(), prompt_);
  });
}

bool AceBackend::Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                         const std::string& dest_name, bool report_errors) {
  // The opening engine and the page loader call from the interface thread
  // (the pre-extraction child is a process with a back-end of its own); the
  // lock keeps the kept reader whole should another thread extract too.
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  return ExtractAceEntry(archive, entry, dest_folder, dest_name, report_errors, reader_);
}

bool AceBackend::ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                              const std::string& dest_name, std::uint64_t max_bytes) {
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  return GuardedBackendCall(false, true, [&] {
    return ExtractInto(archive, entry, dest_folder, dest_name, false, reader_, max_bytes);
  });
}

std::shared_ptr<WorkerExtraction> AceBackend::ExtractionForWorker(const std::string& archive) {
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  listing_copy_ = reader_.CopyDirectory(listing_copy_);
  if (!listing_copy_ || listing_copy_->path != archive) return nullptr;
  return std::make_shared<AceWorkerExtraction>(listing_copy_, reader_.Opener(), worker_readers_.Of(archive));
}

void AceBackend::LetGoOfAllBut(const std::string& archive) {
  const std::lock_guard<std::mutex> lock(reader_mutex_);
  if (reader_.Path() != archive) reader_.Close();
  if (listing_copy_ && listing_copy_->path != archive) listing_copy_.reset();
  worker_readers_.CloseUnlessOf(archive);
}

}  // namespace folivant
