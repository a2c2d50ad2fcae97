#include "containers/zip_backend.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "app/window_helpers.h"
#include "containers/backend_guard.h"
#include "containers/container_members.h"
#include "containers/document_watch.h"
#include "containers/extract_failure.h"
#include "containers/free_space_message.h"
#include "containers/unreadable_file.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/read_failure.h"
#include "text/language.h"

namespace folivant {
using platform::GetFileNamePart;

namespace {

using platform::MsgIcon;

// The three readers, each made at its first use and kept, and the copy of
// the document reader's directory handed to other threads (made at its
// first use after each listing into the document reader).
struct ZipReaders {
  std::unique_ptr<zip::CZip> listing;
  std::unique_ptr<zip::CZip> document;
  std::unique_ptr<zip::CZip> preview;
  std::shared_ptr<const zip::CZip> document_copy;
};

ZipReaders& Readers() {
  static ZipReaders readers;
  return readers;
}

std::unique_ptr<zip::CZip>& Made(std::unique_ptr<zip::CZip>& slot) {
  if (!slot) slot = std::make_unique<zip::CZip>();
  return slot;
}

std::unique_ptr<zip::CZip>& KeptReader(bool use_third_reader) {
  return Made(use_third_reader ? Readers().preview : Readers().document);
}

std::function<void()>& AutoShowStop() {
  static std::function<void()> stop = [] { StopAutoShow(); };
  return stop;
}

std::string Catalogue(const char* key) { return LanguageCatalogue().GetString(key); }

// Every box here goes through ShowMessageBox, whose frame hook takes the
// program's windows off the top level around it.
void ShowUnknownFormat(const std::string& archive) {
  platform::ShowMessageBox(Catalogue("ERROR"), archive + ": " + Catalogue("UNKNOWN_FORMAT"), MsgIcon::Critical);
}

// The listing proper.
bool ListInto(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
              bool want_info, std::string& info_entry, std::string& presentation_entry, bool use_third_reader,
              PasswordPrompt* prompt) {
  std::unique_ptr<zip::CZip>& listing = Made(Readers().listing);
  zip::CZip& reader = *listing;
  // A listing that reports nothing keeps the reader's own messages back too.
  std::optional<zip::ScopedZipThreadSilence> quiet;
  if (!report_errors) quiet.emplace();
  // IsZipFile reads the directory as well when the file starts with "PK".
  // A read of the file that failed meanwhile is told as what it is: the
  // format was never seen.
  const platform::ReadFailureWatch reads;
  if (!reader.IsZipFile(archive) || reader.FileCount() <= 0) {
    if (report_errors && reads.error() != 0) {
      ShowUnreadableFile(archive, reads.error());
    } else if (report_errors) {
      ShowUnknownFormat(archive);
    }
    return false;
  }

  PageListing pages(archive, want_info, static_cast<std::size_t>(kZipListedEntryLimit), allow_prompt, prompt);
  if (!AddZipMembers(reader, pages)) return false;
  if (!pages.Finish(report_errors, list, info_entry, presentation_entry)) return false;
  // The listing reader holds exactly the directory the kept reader needs:
  // the two swap places instead of reading the directory once more. The
  // next listing reads over whatever the listing reader holds then.
  std::swap(listing, KeptReader(use_third_reader));
  if (!use_third_reader) Readers().document_copy.reset();
  return true;
}

// One entry unpacked by `reader`: the reader's code, and whether the entry
// was written whole from an encrypted member, which proves the password
// (an entry cut at max_bytes was not checked against its CRC).
struct Unpacked {
  std::int16_t code = zip::kZipNotFound;
  int index = 0;
  bool encrypted = false;
  bool proves_password = false;
};

Unpacked Unpack(zip::CZip& reader, const std::string& archive, const std::string& entry,
                const std::string& dest_folder, const std::string& dest_name, const std::string& password,
                std::uint64_t max_bytes) {
  Unpacked unpacked;
  unpacked.code = reader.UnPackOneFile(archive, entry, dest_folder, dest_name, password, max_bytes);
  unpacked.index = reader.FindEntry(entry);
  unpacked.encrypted = unpacked.index != 0 && reader.Encrypted(unpacked.index);
  if (unpacked.code == zip::kZipDone) {
    const zip::ZipEntryRecord* record = reader.Entry(unpacked.index);
    const bool whole = record != nullptr && record->uncompressed_size <= max_bytes;
    unpacked.proves_password = unpacked.encrypted && whole;
  }
  return unpacked;
}

}  // namespace

bool AddZipMembers(const zip::CZip& reader, PageListing& listing) {
  // The cap counts entries, not pages.
  const int last = std::min(reader.FileCount(), kZipListedEntryLimit);
  listing.Reserve(static_cast<std::size_t>(last));
  for (int i = 1; i <= last; ++i) {
    if (!listing.Add(reader.Entry(i)->name, reader.IsDir(i), reader.Encrypted(i))) return false;
  }
  return true;
}

bool ListZipPages(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
                  bool want_info, std::string& info_entry, std::string& presentation_entry,
                  bool use_third_reader, PasswordPrompt* prompt) {
  return GuardedBackendCall(report_errors, false, [&] {
    return ListInto(archive, list, allow_prompt, report_errors, want_info, info_entry, presentation_entry,
                    use_third_reader, prompt);
  });
}

bool ExtractZipEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors, bool use_third_reader,
                     std::uint64_t max_bytes) {
  zip::CZip& reader = *KeptReader(use_third_reader);
  // An extraction that reports nothing keeps the reader's own messages (a
  // damaged stream, a CRC error) back too: its caller tells the reader, or
  // tries again with messages.
  std::optional<zip::ScopedZipThreadSilence> quiet;
  if (!report_errors) quiet.emplace();
  const std::uint64_t reader_messages = zip::ZipErrorsReportedOnThread();
  const Unpacked unpacked =
      Unpack(reader, archive, entry, dest_folder, dest_name, GetArchivePasswordState().ArchivePassword, max_bytes);
  const std::int16_t code = unpacked.code;
  const int index = unpacked.index;
  const bool encrypted = unpacked.encrypted;
  if (code == zip::kZipDone) {
    // A page whose content was checked against its CRC proves the password.
    if (unpacked.proves_password) PasswordOpenedAPage();
    return true;
  }
  ExtractFailure cause = ExtractFailure::kPage;
  // Whether the box below is left out: one failure gives the reader one box.
  bool told_by_reader = false;
  std::string text = GetFileNamePart(archive);
  if (code == zip::kZipMethodNotSupported) {
    // An encrypted entry of a method we do not know is the encryption's
    // (AES): every such page of the archive fails alike.
    if (encrypted) cause = ExtractFailure::kEncrypted;
    text += ": Not supported format";
  } else if (code == zip::kZipPasswordSuspected) {
    cause = ExtractFailure::kWrongPassword;
    text += ": \u00BF" + Catalogue("WRONG_PASSWORD") + "?";
  } else if (code == zip::kZipWriteFailed) {
    cause = ExtractFailure::kWorkFolder;
    // Nothing of the entry stays (the writer removes its temporary file);
    // a disk too full for it is said so.
    const zip::ZipEntryRecord* record = reader.Entry(index);
    const std::uint64_t size = record != nullptr ? std::min(record->uncompressed_size, max_bytes) : 0;
    text = ShortSpaceExtractionText(archive, dest_folder, size).value_or(text + ": Error");
  } else {
    text += ": Error";
    // The reader has named the page's fault in a message of its own (a
    // member past the size limit, a CRC error, a damaged stream): the
    // container's bare error would be a second box for the same failure.
    // A failure the reader said nothing about gets this one.
    told_by_reader = zip::ZipErrorsReportedOnThread() != reader_messages;
  }
  if (cause != ExtractFailure::kPage) NoteExtractFailure(cause);
  if (report_errors && FailureMessageDue(cause)) {
    if (AutoShowStop()) AutoShowStop()();
    if (!told_by_reader) platform::ShowMessageBox(Catalogue("ERROR"), text, MsgIcon::Critical);
  }
  // A suspected wrong password wrote nothing either: the caller is told so.
  return false;
}

std::shared_ptr<const zip::CZip> DocumentZipDirectory() {
  ZipReaders& readers = Readers();
  if (!readers.document_copy) readers.document_copy = std::make_shared<const zip::CZip>(*KeptReader(false));
  return readers.document_copy;
}

bool ExtractsWithDocumentReader(ContainerBackend* backend) {
  if (auto* watched = dynamic_cast<WatchedBackend*>(backend)) backend = &watched->Inner();
  const auto* zip = dynamic_cast<const ZipBackend*>(backend);
  return zip != nullptr && zip->ReadsDocument();
}

bool ExtractZipEntryQuietly(zip::CZip& reader, const std::string& archive, const std::string& entry,
                            const std::string& dest_folder, const std::string& dest_name,
                            const std::string& password, bool& proved_password) {
  const zip::ScopedZipThreadSilence quiet;
  const Unpacked unpacked = Unpack(reader, archive, entry, dest_folder, dest_name, password, zip::kZipNoByteCap);
  proved_password = unpacked.code == zip::kZipDone && unpacked.proves_password;
  return unpacked.code == zip::kZipDone;
}

bool ZipNamesAreAnsi() { return zip::ZipNamesAreAnsi(*KeptReader(false)); }

std::string ZipPageDisplayName(const std::string& listed_name) {
  const zip::CZip& reader = *KeptReader(false);
  const int index = reader.FindEntry(listed_name);
  return index == 0 ? listed_name : zip::ZipEntryDisplayName(reader, index);
}

ScopedZipAutoShowStop::ScopedZipAutoShowStop(std::function<void()> stop) : previous_(std::move(AutoShowStop())) {
  AutoShowStop() = std::move(stop);
}

ScopedZipAutoShowStop::~ScopedZipAutoShowStop() { AutoShowStop() = std::move(previous_); }

bool ZipBackend::List(const std::string& archive, PageEntries& pages, const ListRequest& request) {
  ListRequestEntries entries(request);
  return ListZipPages(archive, pages, request.allow_prompt, request.report_errors, request.want_info, entries.info(),
                      entries.presentation(), reader_ == Reader::kPreview, prompt_);
}

bool ZipBackend::Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                         const std::string& dest_name, bool report_errors) {
  return ExtractZipEntry(archive, entry, dest_folder, dest_name, report_errors, reader_ == Reader::kPreview);
}

bool ZipBackend::ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                              const std::string& dest_name, std::uint64_t max_bytes) {
  return ExtractZipEntry(archive, entry, dest_folder, dest_name, false, reader_ == Reader::kPreview, max_bytes);
}

bool ZipBackend::AskPasswordAgain(const std::string& archive) { return AskArchivePassword(archive, prompt_); }

}  // namespace folivant
