#include "containers/archive_password.h"

#include <cstddef>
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

PasswordCopy& PasswordCopy::operator=(const PasswordCopy& other) {
  if (this != &other) {
    Wipe();
    text_ = other.text_;
  }
  return *this;
}

void WipeString(std::string& text) {
  // Through a volatile pointer, so that the stores are not left out as
  // dead ones.
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

void TakePassword(std::string& password, std::string&& text) {
  password.assign(text);
  WipeString(text);
}

void PasswordCopy::Wipe() { WipeString(text_); }

}  // namespace folivant
