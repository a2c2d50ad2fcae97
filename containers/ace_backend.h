#pragma once
// The ACE back-end: lists the pages of an ACE container (".cba", ".ace")
// and extracts single entries through our own ACE reader (containers/ace/).
//
// ListAcePages reads the archive's headers afresh; an AceBackend lists from
// the directory its extractions keep (read again when the file changed),
// so the first extraction does not read it twice. Extractions through an
// AceBackend keep the archive, its directory and the decoder of a solid
// archive between calls and move forward (containers/ace/
// ace_forward_reader.h): reading the pages in order decodes every member
// once. Every member is listed, however many the archive holds. Entries are written only below the destination
// folder (folders the destination name asks for are made first), never
// through a link. Encrypted members are flagged while listing (and the
// password is asked for, as for the other formats) but cannot be decoded:
// extracting one is an error with its own message, and no file is written.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "containers/ace/ace_forward_reader.h"
#include "containers/ace/ace_status.h"
#include "containers/archive_password.h"
#include "containers/container_backend.h"
#include "containers/reader_shelf.h"

namespace folivant {

// A listing stops once this many pages are collected.
inline constexpr int kAceListedPageLimit = 9999;

// Lists the pages of `archive` into `list` in archive order (members of
// size 0 and folders are not listed; names with "/" between folders).
// - allow_prompt: ask through `prompt` (null counts as cancelled) once, at
//   the first encrypted page; a cancelled prompt ends the listing with
//   false and no message.
// - report_errors: show the failure messages.
// - want_info, info_entry, presentation_entry: the member choice of
//   ContainerMemberChoice; the entries are written only when one is found.
// True: `list` holds the pages, possibly none when errors are not reported.
// False: nothing usable; `list` keeps its earlier content.
bool ListAcePages(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
                  bool want_info, std::string& info_entry, std::string& presentation_entry,
                  PasswordPrompt* prompt = nullptr);

// Writes `entry` (a name exactly as listed, compared case-sensitively) to
// dest_folder + dest_name; a dest_name with folders gets them made below
// dest_folder. True only when the file is in place; every failure (no such
// entry, damaged or cut-short archive, bad CRC, encrypted member, file not
// written) is reported first (report_errors) and gives false.
bool ExtractAceEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors);
// The same through `reader`, which is kept between calls: in a solid
// archive, reading the pages in order then decodes every member once.
bool ExtractAceEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors, ace::AceForwardReader& reader);

// Writes `entry` to dest_folder + dest_name with a reader of the call's own,
// showing nothing, noting no failure and touching nothing of the open
// document's state: safe on a worker. Of a member longer than `max_bytes`
// only its start is written. True only when the file is in place.
bool ExtractAceEntryQuietly(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, std::uint64_t max_bytes = ace::kAceMemberSizeLimit);

// The text of the error message: the archive's full path, ": Error", and on
// a second line what went wrong (none for ace::AceStatus::Ok).
std::string AceErrorText(const std::string& archive, ace::AceStatus status);

// Stops the automatic page turning and shows the error message.
void ShowAceError(const std::string& archive, ace::AceStatus status);

// The ACE back-end behind the common contract; passwords are asked through
// `prompt` (not owned; null: an encrypted page ends the listing as a
// cancelled prompt would). Extractions go through one forward reader that
// is kept between calls and opens archives through `open`.
class AceBackend : public ContainerBackend {
 public:
  explicit AceBackend(PasswordPrompt* prompt = nullptr, ace::AceSourceOpener open = ace::OpenAceFile)
      : prompt_(prompt), reader_(std::move(open)) {}

  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;
  // Writes no more of the entry than `max_bytes`: a longer member is cut
  // there and its start alone goes to the disk.
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override;
  // Extracts with readers of the page workers' own (opening archives as
  // the kept one does), seeded with a copy of the directory the kept
  // reader holds of `archive`; null when it holds none of `archive`.
  std::shared_ptr<WorkerExtraction> ExtractionForWorker(const std::string& archive) override;
  // Closes the kept reader unless it reads `archive`, and the workers'
  // readers unless they read it; their files are closed on a closing
  // thread (platform/background_close.h), so that neither this call nor the
  // lock waits on a share gone away.
  void LetGoOfAllBut(const std::string& archive) override;

 private:
  PasswordPrompt* prompt_;
  std::mutex reader_mutex_;
  ace::AceForwardReader reader_;
  // The last copy of the kept directory, handed to the workers until it
  // changes.
  std::shared_ptr<const ace::AceDirectoryCopy> listing_copy_;
  ContainerShelf<ace::AceForwardReader> worker_readers_;
};

}  // namespace folivant
