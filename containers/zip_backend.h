#pragma once
// The ZIP back-end: lists the pages of a ZIP container and extracts single
// entries through the program's own reader (containers/zip/zip_reader.h),
// and reports its failures in message boxes when asked to.
//
// Three readers live for the whole process, each made at its first use:
// - the listing reader, into which every listing reads the container first;
// - the document reader, which after a successful listing for the viewer
//   (and for the tools and the pre-extraction child) holds that container's
//   directory: their extractions read from it, and ZipNamesAreAnsi looks at
//   it;
// - the preview reader, the same for the library preview, so that
//   previewing another container leaves the open document's directory alone.
// A failed or cancelled listing leaves the document and preview readers as
// they were, so extraction goes on reading the container listed before.
#include <functional>
#include <memory>
#include <string>

#include "containers/archive_password.h"
#include "containers/container_backend.h"
#include "containers/zip/zip_reader.h"

namespace folivant {

class PageListing;

// At most this many directory entries are looked at by a listing; entries
// after it are never pages.
inline constexpr int kZipListedEntryLimit = 9999;

// Walks the directory `reader` read (its first kZipListedEntryLimit
// entries) through `listing`, the member choice of every listing; false
// when the listing ended early (the password question was cancelled).
bool AddZipMembers(const zip::CZip& reader, PageListing& listing);

// Lists the pages of `archive` into `list`, in directory order, with names
// exactly as the reader gives them.
// - allow_prompt: at the first encrypted page, ask once through `prompt`
//   (no prompt given counts as cancelled). A cancelled prompt ends the
//   listing with false and no message; the list and the readers other than
//   the listing reader are left as they were.
// - report_errors: show the failure messages (unknown format, no pages, an
//   unexpected error).
// - want_info: look for a description member.
// - info_entry, presentation_entry: the description and slide-show members
//   chosen by ContainerMemberChoice, written once the walk is over and only
//   when one was found.
// - use_third_reader: keep the directory in the preview reader instead of
//   the document reader.
// True: `list` holds the pages, possibly none when errors are not reported.
// False: nothing usable; `list` keeps its earlier content.
bool ListZipPages(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
                  bool want_info, std::string& info_entry, std::string& presentation_entry,
                  bool use_third_reader, PasswordPrompt* prompt = nullptr);

// Writes `entry` (a name exactly as listed, compared case-sensitively) to
// dest_folder + dest_name, reading it with ArchivePassword from the preview
// reader when use_third_reader is true, else from the document reader: the
// container whose directory that reader holds. `archive` only names the
// container in messages. Of an entry larger than `max_bytes` only its first
// `max_bytes` bytes are decoded and written (zip::CZip::UnPackOneFile).
// True only when the entry was written. A run-time error while reading or
// writing reaches the caller.
bool ExtractZipEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors, bool use_third_reader,
                     std::uint64_t max_bytes = zip::kZipNoByteCap);

// The directory the document reader holds, as a reader that other threads
// may copy (zip::CZip's copy) and unpack entries with, each with a reader of
// its own: the document reader itself is the interface thread's. Made at
// the first call after each listing into the document reader and shared
// until the next one; call it on the interface thread.
std::shared_ptr<const zip::CZip> DocumentZipDirectory();

// Whether `backend` (or the back-end a WatchedBackend watches for it) is a
// ZipBackend extracting with the document reader: its pages can then be
// extracted elsewhere with copies of DocumentZipDirectory.
bool ExtractsWithDocumentReader(ContainerBackend* backend);

// Writes `entry` to dest_folder + dest_name with `reader` (the calling
// thread's own) and `password`, showing nothing, noting no failure and
// touching nothing of the open document's state: safe on a worker. True
// only when the entry was written whole; `proved_password` then tells
// whether it was an encrypted member, which proves the password (whoever
// asked reports that on the interface thread, PasswordOpenedAPage).
// `archive` only names the container.
bool ExtractZipEntryQuietly(zip::CZip& reader, const std::string& archive, const std::string& entry,
                            const std::string& dest_folder, const std::string& dest_name,
                            const std::string& password, bool& proved_password);

// True when the names of the container in the document reader are stored in
// the Windows ANSI code page (its first entry was made with version 0x0B17);
// false otherwise and for an empty directory, when callers that show a name
// or make a file name of it read it as code page 850.
bool ZipNamesAreAnsi();

// The name to show for the page `listed_name` (a name exactly as listed) of
// the container in the document reader: its member's ZipEntryDisplayName,
// or `listed_name` itself when no member is named so.
std::string ZipPageDisplayName(const std::string& listed_name);

// What extraction calls before it shows a failure: stops the automatic page
// turning. By default StopAutoShow of the window helpers; installed here
// for the current scope by tests.
class ScopedZipAutoShowStop {
 public:
  explicit ScopedZipAutoShowStop(std::function<void()> stop);
  ~ScopedZipAutoShowStop();
  ScopedZipAutoShowStop(const ScopedZipAutoShowStop&) = delete;
  ScopedZipAutoShowStop& operator=(const ScopedZipAutoShowStop&) = delete;

 private:
  std::function<void()> previous_;
};

// The ZIP back-end behind the common contract. The viewer's instance works
// with the document reader and asks for passwords through `prompt` (not
// owned; null: an encrypted page ends the listing as a cancelled prompt
// would). The library preview's instance is bound to the preview reader.
class ZipBackend : public ContainerBackend {
 public:
  enum class Reader { kDocument, kPreview };

  explicit ZipBackend(PasswordPrompt* prompt = nullptr, Reader reader = Reader::kDocument)
      : prompt_(prompt), reader_(reader) {}

  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override;
  bool AskPasswordAgain(const std::string& archive) override;

  bool ReadsDocument() const { return reader_ == Reader::kDocument; }

 private:
  PasswordPrompt* prompt_;
  Reader reader_;
};

}  // namespace folivant
