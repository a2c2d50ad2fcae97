#include "containers/archive_password.h"

namespace folivant {

ArchivePasswordState& GetArchivePasswordState() {
  static ArchivePasswordState state;
  return state;
}

bool AskArchivePassword(const std::string& archive, PasswordPrompt* prompt) {
  GetArchivePasswordState().PasswordArchivePath = archive;
  return prompt != nullptr && prompt->AskPassword(archive);
}

}  // namespace folivant
