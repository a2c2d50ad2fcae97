#pragma once
// The program's web routines: whether the computer is connected, and the
// product's web page in the interface language. Opening an address goes
// through platform::OpenWebPage, which opens web and mail addresses only.
#include <optional>
#include <string>

namespace folivant {

// The product's page for `language` (1 Spanish, any other index the
// international page), decoded from its stored form.
std::string ProductWebPageFor(int language);

// Opens the product's page in the catalogue's active language.
void OpenProductWebPage();

// Whether the desktop reports a connection to the internet. Where no
// network-information back-end loads, or it cannot tell, the answer is
// `valueOnError`.
bool IsInternetConnected(bool valueOnError);

// For tests: while alive, IsInternetConnected answers `answer`, or
// `valueOnError` when `answer` is empty (the test cannot run).
class ScopedConnectionState {
 public:
  explicit ScopedConnectionState(std::optional<bool> answer);
  ~ScopedConnectionState();
  ScopedConnectionState(const ScopedConnectionState&) = delete;
  ScopedConnectionState& operator=(const ScopedConnectionState&) = delete;

 private:
  bool previous_active_;
  std::optional<bool> previous_answer_;
};

}  // namespace folivant
