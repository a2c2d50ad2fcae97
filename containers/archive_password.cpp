#include "containers/archive_password.h"

#include <utility>

namespace folivant {

ArchivePasswordState& GetArchivePasswordState() {
  static ArchivePasswordState state;
  return state;
}

void ArchivePasswordState::StartDocument() {
  ArchivePassword.clear();
  ReportedFailures = 0;
  PasswordAskedAgain = false;
  RememberOnceOpened = nullptr;
}

void PasswordOpenedAPage() {
  std::function<void()> remember = std::move(GetArchivePasswordState().RememberOnceOpened);
  GetArchivePasswordState().RememberOnceOpened = nullptr;
  if (remember) remember();
}

bool AskArchivePassword(const std::string& archive, PasswordPrompt* prompt) {
  ArchivePasswordState& state = GetArchivePasswordState();
  state.PasswordArchivePath = archive;
  if (std::function<void()> before = std::move(state.BeforeAsking)) {
    state.BeforeAsking = nullptr;
    before();
  }
  return prompt != nullptr && prompt->AskPassword(archive);
}

}  // namespace folivant
