/*
 * Keeps a noted cause and a set of told causes per thread, while the document's own record stays
 * in ArchivePasswordState; both sets use the same bit per cause.
 */
#include "containers/extract_failure.h"

#include "containers/archive_password.h"

namespace folivant {
namespace {

thread_local ExtractFailure noted = ExtractFailure::kPage;
thread_local unsigned told_failures = 0;

// kEncrypted, numbered 3, gives 8; bit 0 would be kPage, which MarkReportedInDocument never sets.
unsigned Bit(ExtractFailure cause) { return 1u << static_cast<unsigned>(cause); }

}  // namespace

void NoteExtractFailure(ExtractFailure cause) { noted = cause; }

ExtractFailure TakeExtractFailure() {
  const ExtractFailure cause = noted;
  noted = ExtractFailure::kPage;
  return cause;
}

bool ReportedInDocument(ExtractFailure cause) {
  return cause != ExtractFailure::kPage && (GetArchivePasswordState().ReportedFailures & Bit(cause)) != 0;
}

void MarkReportedInDocument(ExtractFailure cause) {
  if (cause != ExtractFailure::kPage) GetArchivePasswordState().ReportedFailures |= Bit(cause);
}

// The initialiser saves the outer set before the body replaces it, so nested scopes unwind
// correctly.
ScopedToldFailures::ScopedToldFailures(unsigned told) : previous_(told_failures) { told_failures = told; }

ScopedToldFailures::~ScopedToldFailures() { told_failures = previous_; }

bool FailureMessageDue(ExtractFailure cause) {
  return cause == ExtractFailure::kPage || (told_failures & Bit(cause)) == 0;
}

}  // namespace folivant
