#pragma once
// Why an extraction failed, told by the back-end to whoever asked for the
// page. A failure that is the page's own (the entry is missing, damaged or
// of an unknown method) takes the page out of the document; the others
// (wrong password, the work folder unwritable or full, an encrypted member
// that cannot be read) say nothing about the page, and every page of the
// document would fail the same way: the pages are kept, and each cause is
// reported once per document by whoever asks for the pages. A container
// changed on disk since it was opened is told by the opening engine, once
// for the change (document_watch.h).
namespace folivant {

enum class ExtractFailure : unsigned {
  kPage = 0,         // the page's own: missing, damaged, unknown method
  kWrongPassword,    // the password given does not open the entry
  kWorkFolder,       // the extracted file could not be written
  kEncrypted,        // an encrypted member no reader here can decrypt
  kDocumentChanged,  // the container changed on disk since it was opened
};

// A back-end notes the cause of a failed extraction that is not the page's
// own. Per thread: the caller reads it right after the back-end returns.
void NoteExtractFailure(ExtractFailure cause);
// The cause noted since the last call (kPage when none), cleared again.
ExtractFailure TakeExtractFailure();

// Whether `cause` was told to the reader in the current document
// (ArchivePasswordState::ReportedFailures); never for the page's own.
bool ReportedInDocument(ExtractFailure cause);
// Records that `cause` was told; the page's own failures are not recorded.
void MarkReportedInDocument(ExtractFailure cause);

// Installed around an extraction by whoever asks for the page: the causes
// already told in its document (ReportedFailures bits), whose messages the
// back-end then leaves out. Per thread; the previous set comes back after.
class ScopedToldFailures {
 public:
  explicit ScopedToldFailures(unsigned told);
  ~ScopedToldFailures();
  ScopedToldFailures(const ScopedToldFailures&) = delete;
  ScopedToldFailures& operator=(const ScopedToldFailures&) = delete;

 private:
  unsigned previous_;
};

// Whether a back-end that reports errors shows its message for `cause`:
// always for the page's own failures, else unless it was told already.
bool FailureMessageDue(ExtractFailure cause);

}  // namespace folivant
