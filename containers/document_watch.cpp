#include "containers/document_watch.h"

#include <utility>

#include "containers/extract_failure.h"
#include "containers/known_reads.h"

namespace folivant {

std::optional<platform::FileIdentity> DocumentWatch::Identify(const std::string& path) {
  // The file an open's question read is the file the open lists: its
  // identity is not asked of the mount again on the interface thread.
  if (const PreRead* known = KnownRead(path)) return known->identity;
  platform::FileIdentity identity;
  if (path.empty() || !platform::IdentifyFile(path, identity)) return std::nullopt;
  return identity;
}

void DocumentWatch::Watch(const std::string& path, const std::optional<platform::FileIdentity>& identity) {
  const std::lock_guard lock(mutex_);
  path_ = path;
  identity_ = identity;
  changed_ = false;
  tell_again_ = false;
}

void DocumentWatch::Forget() { Watch({}, {}); }

std::string DocumentWatch::Path() const {
  const std::lock_guard lock(mutex_);
  return path_;
}

bool DocumentWatch::KnownChanged(const std::string& archive) const {
  const std::lock_guard lock(mutex_);
  return changed_ && !path_.empty() && archive == path_;
}

bool DocumentWatch::CheckChanged(const std::string& archive) {
  {
    const std::lock_guard lock(mutex_);
    if (path_.empty() || archive != path_ || !identity_) return false;
    if (changed_) return true;
  }
  return Changed(archive, Identify(archive));
}

DocumentLook DocumentWatch::Look(const std::string& archive) {
  if (TellKnownChange(archive)) return DocumentLook::kChanged;
  return LookAs(archive, Identify(archive));
}

bool DocumentWatch::TellKnownChange(const std::string& archive) {
  bool known = false;
  std::function<void()> notice;
  {
    const std::lock_guard lock(mutex_);
    known = changed_ && !path_.empty() && archive == path_;
    if (known && std::exchange(tell_again_, false)) notice = notice_;
  }
  if (notice) notice();
  return known;
}

DocumentLook DocumentWatch::LookAs(const std::string& archive, const std::optional<platform::FileIdentity>& now) {
  if (TellKnownChange(archive)) return DocumentLook::kChanged;
  if (!now) return DocumentLook::kGone;
  return Changed(archive, now) ? DocumentLook::kChanged : DocumentLook::kSame;
}

bool DocumentWatch::Changed(const std::string& archive, const std::optional<platform::FileIdentity>& now) {
  std::function<void()> notice;
  {
    const std::lock_guard lock(mutex_);
    if (path_.empty() || archive != path_ || !identity_) return false;
    if (changed_) return true;
    if (now == identity_) return false;
    changed_ = true;
    notice = notice_;
  }
  if (notice) notice();
  return true;
}

void DocumentWatch::TellAgain(const std::string& archive) {
  const std::lock_guard lock(mutex_);
  if (changed_ && !path_.empty() && archive == path_) tell_again_ = true;
}

void DocumentWatch::SetNotice(std::function<void()> notice) {
  const std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}

bool WatchedBackend::List(const std::string& archive, PageEntries& pages, const ListRequest& request) {
  return inner_.List(archive, pages, request);
}

bool WatchedBackend::Extract(const std::string& archive, const std::string& entry, const std::string& dest_folder,
                             const std::string& dest_name, bool report_errors) {
  // The unpack made when the file was listed is the file as it was opened,
  // whatever became of the file since.
  if (!inner_.UnpackedFile(entry).empty()) return inner_.Extract(archive, entry, dest_folder, dest_name, report_errors);
  // Nothing is read of a changed file: its entries lie elsewhere now, and
  // a password it wants is not the one the listing asked for.
  if (RefuseChanged(archive)) return false;
  // The entry is tried without messages first: a failure is only told once
  // it is known not to come from a change of the file meanwhile.
  if (inner_.Extract(archive, entry, dest_folder, dest_name, false)) return true;
  if (RefuseChanged(archive)) return false;
  if (!report_errors) return false;
  TakeExtractFailure();
  return inner_.Extract(archive, entry, dest_folder, dest_name, true);
}

bool WatchedBackend::ExtractStart(const std::string& archive, const std::string& entry,
                                  const std::string& dest_folder, const std::string& dest_name,
                                  std::uint64_t max_bytes) {
  if (!inner_.UnpackedFile(entry).empty()) return inner_.ExtractStart(archive, entry, dest_folder, dest_name, max_bytes);
  if (RefuseChanged(archive)) return false;
  if (inner_.ExtractStart(archive, entry, dest_folder, dest_name, max_bytes)) return true;
  RefuseChanged(archive);
  return false;
}

bool WatchedBackend::AskPasswordAgain(const std::string& archive) {
  // The password is asked for again only of the file it failed on.
  if (watch_.CheckChanged(archive)) return false;
  return inner_.AskPasswordAgain(archive);
}

bool WatchedBackend::RefuseChanged(const std::string& archive) {
  if (!watch_.CheckChanged(archive)) return false;
  TakeExtractFailure();
  NoteExtractFailure(ExtractFailure::kDocumentChanged);
  return true;
}

std::shared_ptr<WorkerExtraction> WatchedBackend::ExtractionForWorker(const std::string& archive) {
  return inner_.ExtractionForWorker(archive);
}

void WatchedBackend::FinishBackgroundWork() { inner_.FinishBackgroundWork(); }

}  // namespace folivant
