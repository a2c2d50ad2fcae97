#pragma once
// The RAR back-end: lists the pages of a RAR container (the 1.5–4.x and the
// 5.0 layouts) and extracts single entries, unpacking through libarchive.
// libarchive does not tell every encrypted entry apart from a plain one, so
// the back-end reads the block headers itself (containers/rar/rar_headers.h)
// to know which entries, or whether the headers, are encrypted. Encrypted
// archives are read through their decrypted view
// (containers/rar/rar_plain_stream.h) with the shared ArchivePassword:
// a wrong password is told by the check value where the archive has one,
// else by the header or content checksum. Keys derived from passwords are
// kept in memory only (rar_crypto.h).
//
// A listing opens the archive, walks it from the first header and closes
// it again; a RarBackend lists from the walk of the headers its extractions
// keep (walked again when the file changed). Extractions through a
// RarBackend keep their reading handle between calls and move it forward
// (containers/rar/rar_forward_reader.h).
// Entries are written only below the destination folder, never through a
// link; link and folder entries are never pages and are never written.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "containers/archive_password.h"
#include "containers/container_backend.h"
#include "containers/reader_shelf.h"
#include "containers/rar/rar_forward_reader.h"

namespace folivant {

// A listing stops once this many pages are collected.
inline constexpr int kRarListedPageLimit = 9999;

// The result codes the back-end tells apart in its messages.
enum RarErrorCode : int {
  kRarNoMemory = 11,  // an entry larger than the reader holds in memory
  kRarBadData = 12,
  kRarBadArchive = 13,
  kRarUnknownFormat = 14,
  kRarOpenError = 15,
  kRarCreateError = 16,
  kRarCloseError = 17,
  kRarReadError = 18,
  kRarWriteError = 19,
  kRarWrongPassword = 69,
};

// Lists the pages of `archive` into `list` in archive order, names as the
// archive reader gives them (UTF-8, folders kept with "/").
// - allow_prompt: ask through `prompt` (null counts as cancelled) when the
//   headers are encrypted, or once at the first encrypted page; a cancelled
//   prompt ends the listing with false and no message.
// - report_errors: show the failure messages.
// - want_info, info_entry, presentation_entry: the member choice of
//   ContainerMemberChoice; the entries are written only when one is found.
// True: `list` holds the pages, possibly none when errors are not reported.
// False: nothing usable; `list` keeps its earlier content.
bool ListRarPages(const std::string& archive, PageEntries& list, bool allow_prompt, bool report_errors,
                  bool want_info, std::string& info_entry, std::string& presentation_entry,
                  PasswordPrompt* prompt = nullptr);

// Writes `entry` (a name exactly as listed, compared case-sensitively) to
// dest_folder + dest_name. True only when the file is in place; every
// failure is reported first (report_errors) and gives false. An entry that
// is not there, or is a link or a folder, gives false without a message.
bool ExtractRarEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors);
// The same through `reader`, which is kept between calls: in a solid
// archive, reading the pages in order then decodes every entry once.
bool ExtractRarEntry(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                     const std::string& dest_name, bool report_errors, rar::RarForwardReader& reader);

// Writes `entry` to dest_folder + dest_name with a reader of the call's own
// and `password` (used where the archive has anything encrypted), showing
// nothing, noting no failure and touching nothing of the open document's
// state: safe on a worker. Of an entry longer than `max_bytes` only its
// start is written, unchecked. True only when the file is in place.
bool ExtractRarEntryQuietly(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, const std::string& password,
                            std::uint64_t max_bytes = rar::kRarEntrySizeLimit);
// The same through `reader`, which is kept between calls by a thread that
// reads one container's pages in turn.
bool ExtractRarEntryQuietly(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                            const std::string& dest_name, const std::string& password, std::uint64_t max_bytes,
                            rar::RarForwardReader& reader);

// The text of an error message: the archive's file name followed by the
// text of `code`.
std::string RarErrorText(const std::string& archive_file_name, int code);

// Stops the automatic page turning and shows the error message of `code`.
void ShowRarError(const std::string& archive_file_name, int code);

// The RAR back-end behind the common contract; passwords are asked through
// `prompt` (not owned; null: an encrypted archive ends the listing as a
// cancelled prompt would). Extractions go through one reading handle that
// is kept between calls and opened through `open`.
class RarBackend : public ContainerBackend {
 public:
  explicit RarBackend(PasswordPrompt* prompt = nullptr, rar::RarHandleOpener open = rar::OpenRarHandle)
      : prompt_(prompt), reader_(std::move(open)) {}

  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;
  // Reads no more of the entry than `max_bytes`: a longer one is cut there,
  // unchecked, and never held whole in memory or written.
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override;
  bool AskPasswordAgain(const std::string& archive) override;
  // Extracts with readers of the page workers' own (opened as the kept
  // one is), seeded with a copy of the walk of the headers the kept reader
  // made for `archive`; null when it holds none of `archive`.
  std::shared_ptr<WorkerExtraction> ExtractionForWorker(const std::string& archive) override;
  // Closes the kept handle unless it reads `archive`, and the workers'
  // readers unless they read it: their passwords are wiped with them here,
  // their files closed on a closing thread (platform/background_close.h),
  // so that neither this call nor the lock waits on a share gone away.
  void LetGoOfAllBut(const std::string& archive) override;

 private:
  PasswordPrompt* prompt_;
  std::mutex reader_mutex_;
  rar::RarForwardReader reader_;
  // The last copy of the kept walk, handed to the workers until it changes.
  std::shared_ptr<const rar::RarScanCopy> listing_copy_;
  ContainerShelf<rar::RarForwardReader> worker_readers_;
};

}  // namespace folivant
