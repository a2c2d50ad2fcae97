#pragma once
// Opening a web address in the desktop's default browser. Nothing is
// reported when no browser starts: the caller has nothing to offer instead.
// Tests install an opener that records the addresses, so no browser is
// started by a test run.
#include <functional>
#include <string>
#include <vector>

namespace folivant::platform {

// True for the addresses OpenWebPage hands on: an http or https address
// with a host, or a mailto address. Anything else (a file, a program, an
// address of another scheme) could start a local program instead of a
// browser.
bool IsWebAddress(const std::string& address);

// Hands `address` to the desktop's default browser; failures are ignored.
// An address that is no web address is dropped without a word.
void OpenWebPage(const std::string& address);

// For tests: while alive, OpenWebPage records each address instead of
// starting a browser.
class ScopedWebPageRecorder {
 public:
  ScopedWebPageRecorder();
  ~ScopedWebPageRecorder();
  ScopedWebPageRecorder(const ScopedWebPageRecorder&) = delete;
  ScopedWebPageRecorder& operator=(const ScopedWebPageRecorder&) = delete;

  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
  std::function<void(const std::string&)> previous_;
};

}  // namespace folivant::platform
