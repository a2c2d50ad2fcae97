#pragma once
// The container on view, as it was when it was opened. Its readers keep
// what they read of it then (a ZIP's directory, the offsets of its
// entries), so a file replaced, cut short or emptied under the open
// document makes page after page fail, or read the wrong bytes, or ask for
// a password the new file wants for an entry of the old listing. Before
// an entry is read, and again when it fails, the file is compared with the
// file as it was opened (one stat): when it has changed since, nothing
// more is read of it, and the change is told once, through the notice,
// however many pages are asked for after it. The viewer looks at the file
// the same way at each page change (Look), so that pages read before the
// change (decoded, prepared or pre-extracted) are not shown after it.
//
// WatchedBackend puts the check in front of a back-end: the opening engine
// hands the viewer, the page extraction and every other reader of pages
// its back-ends through it, so every kind of container is watched alike.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "containers/container_backend.h"
#include "platform/file_identity.h"

namespace folivant {

// What one look at a container finds.
enum class DocumentLook {
  kSame,     // the file opened, or a file not watched that exists
  kChanged,  // the file watched, changed since it was opened
  kGone,     // nothing that can be examined at the path
};

class DocumentWatch {
 public:
  // Which file `path` names and what it holds, as far as the file system
  // tells without reading it (device and inode, size, modification time),
  // following symbolic links; nothing when it cannot be examined.
  static std::optional<platform::FileIdentity> Identify(const std::string& path);

  // Watches `path`, whose file had `identity` when its listing began (a
  // file that could not be examined then is never taken for changed);
  // forgets a change noticed on the file watched before.
  void Watch(const std::string& path, const std::optional<platform::FileIdentity>& identity);
  // Watches nothing.
  void Forget();
  // The path watched (empty when none).
  std::string Path() const;

  // Whether `archive` is the file watched and a change of it has been
  // noticed already: its pages then fail at once, without a message.
  bool KnownChanged(const std::string& archive) const;
  // Whether `archive` is the file watched and it is no longer the file
  // opened (gone, or another identity, size or time). The first call that
  // finds it so calls the notice, on the calling thread.
  bool CheckChanged(const std::string& archive);
  // The viewer's look at `archive` before a page change, with one stat
  // (none once a change is known): a file that can no longer be examined
  // is gone, and is left to the viewer's own message for a missing
  // document; the watched file changed otherwise is told as CheckChanged
  // tells it.
  DocumentLook Look(const std::string& archive);
  // The change of `archive` told before was not handled (its reopen was
  // given up while it waited for the file's mount): the next Look at it
  // tells it again, so that the reader's next page change offers the
  // reopen once more. Nothing when `archive` is not the file watched or no
  // change of it is known. Only the viewer's look tells it again: the
  // extractions of the old file (the pre-extraction's among them) keep
  // failing quietly.
  void TellAgain(const std::string& archive);
  // Look, with the file's identity `now` found beforehand by Identify
  // (on a worker, say; nothing: it could not be examined): no stat here.
  DocumentLook LookAs(const std::string& archive, const std::optional<platform::FileIdentity>& now);

  // Called once per change noticed.
  void SetNotice(std::function<void()> notice);

 private:
  // Compares `now` (the file at `archive` as it is, nothing when it cannot
  // be examined) with the file opened; the first change found calls the
  // notice.
  bool Changed(const std::string& archive, const std::optional<platform::FileIdentity>& now);
  // Whether a change of `archive`, the file watched, is known; told again
  // when TellAgain asked for it.
  bool TellKnownChange(const std::string& archive);

  mutable std::mutex mutex_;
  std::string path_;
  std::optional<platform::FileIdentity> identity_;
  bool changed_ = false;
  // The change known is to be told again at the next Look.
  bool tell_again_ = false;
  std::function<void()> notice_;
};

// A back-end whose extractions of the watched container are checked
// against the watch, before the back-end reads the file and again when it
// fails: an extraction of a changed file fails quietly, noted as
// ExtractFailure::kDocumentChanged, and the password is not asked for again
// of it. Other failures are reported by the back-end as before. An entry
// the back-end unpacked when it listed the container (UnpackedFile) is not
// read from the file: its extraction asks nothing of the file.
class WatchedBackend final : public ContainerBackend {
 public:
  WatchedBackend(ContainerBackend& inner, DocumentWatch& watch) : inner_(inner), watch_(watch) {}

  ContainerBackend& Inner() const { return inner_; }

  bool List(const std::string& archive, PageEntries& pages, const ListRequest& request) override;
  bool Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
               const std::string& dest_name, bool report_errors) override;
  bool ExtractStart(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                    const std::string& dest_name, std::uint64_t max_bytes) override;
  bool AskPasswordAgain(const std::string& archive) override;
  // The inner back-end's: a worker's extraction fails on a file changed
  // since its listing, and the page is then extracted here, where the
  // change is noticed.
  std::shared_ptr<WorkerExtraction> ExtractionForWorker(const std::string& archive) override;
  void FinishBackgroundWork() override;
  void LetGoOfAllBut(const std::string& archive) override { inner_.LetGoOfAllBut(archive); }
  std::string UnpackedFile(const std::string& entry) const override { return inner_.UnpackedFile(entry); }

 private:
  // Whether `archive` is the watched file and changed: the extraction then
  // fails as the change's, noted as kDocumentChanged.
  bool RefuseChanged(const std::string& archive);

  ContainerBackend& inner_;
  DocumentWatch& watch_;
};

}  // namespace folivant
