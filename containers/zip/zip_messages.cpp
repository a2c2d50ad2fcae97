/*
 * Sends each error text to the installed sink or, without one, to a message box. Sink and title
 * provider are shared by the whole process, while silence and the count are kept per thread.
 * Silence is tested first, so it wins over a sink.
 */
#include "containers/zip/zip_messages.h"

#include <utility>

#include "platform/message_box.h"

namespace folivant::zip {
namespace {

ZipMessageSink& Sink() {
  static ZipMessageSink sink;
  return sink;
}

std::function<std::string()>& TitleProvider() {
  static std::function<std::string()> provider;
  return provider;
}

// A depth, not a flag, so ending an inner scope leaves an outer one in force.
thread_local int silenced_scopes = 0;
thread_local std::uint64_t reported_on_thread = 0;

}  // namespace

void ReportZipError(const std::string& text) {
  if (silenced_scopes > 0) return;
  ++reported_on_thread;
  if (Sink()) {
    Sink()(text);
    return;
  }
  const std::string title = TitleProvider() ? TitleProvider()() : std::string("Error");
  platform::ShowMessageBox(title, text, platform::MsgIcon::Critical);
}

std::uint64_t ZipErrorsReportedOnThread() { return reported_on_thread; }

void SetZipErrorTitleProvider(std::function<std::string()> provider) { TitleProvider() = std::move(provider); }

// The old sink is saved before the body replaces it; nested scopes must end in reverse order to
// restore the right one.
ScopedZipMessageSink::ScopedZipMessageSink(ZipMessageSink sink) : previous_(std::move(Sink())) {
  Sink() = std::move(sink);
}

ScopedZipMessageSink::~ScopedZipMessageSink() { Sink() = std::move(previous_); }

ScopedZipThreadSilence::ScopedZipThreadSilence() { ++silenced_scopes; }
ScopedZipThreadSilence::~ScopedZipThreadSilence() { --silenced_scopes; }

}  // namespace folivant::zip
