#pragma once
// The ZIP reader's own messages (check failures, "Error in zip file",
// folders that cannot be made). They are shown whatever the caller asked
// for, as critical message boxes titled with the catalogue's "ERROR" text.
// The reader has no catalogue of its own: the owner of the catalogue
// installs the title, and tests or silent callers install a sink.
#include <cstdint>
#include <functional>
#include <string>

namespace folivant::zip {

// Shows one message through the installed sink; by default a critical
// message box (platform/message_box.h) with the installed title.
void ReportZipError(const std::string& text);

// How many of the reader's messages the calling thread has shown (or
// handed to the installed sink) so far; silenced ones do not count. A caller
// compares it across a call to tell whether the reader has already told why
// the call failed.
std::uint64_t ZipErrorsReportedOnThread();

// The title of the default message box ("Error" until a catalogue text is
// installed).
void SetZipErrorTitleProvider(std::function<std::string()> provider);

using ZipMessageSink = std::function<void(const std::string& text)>;

// Replaces the default message box for the current scope (tests, callers
// that collect messages).
class ScopedZipMessageSink {
 public:
  explicit ScopedZipMessageSink(ZipMessageSink sink);
  ~ScopedZipMessageSink();
  ScopedZipMessageSink(const ScopedZipMessageSink&) = delete;
  ScopedZipMessageSink& operator=(const ScopedZipMessageSink&) = delete;

 private:
  ZipMessageSink previous_;
};

// Drops the reader's messages on the calling thread for the current scope:
// a reader working ahead of need off the interface thread shows nothing (a
// page it fails on is made again, with its messages, when it is needed).
class ScopedZipThreadSilence {
 public:
  ScopedZipThreadSilence();
  ~ScopedZipThreadSilence();
  ScopedZipThreadSilence(const ScopedZipThreadSilence&) = delete;
  ScopedZipThreadSilence& operator=(const ScopedZipThreadSilence&) = delete;
};

}  // namespace folivant::zip
