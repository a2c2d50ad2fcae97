#pragma once
// The password state of the document being opened or read, shared by the
// opening engine, the archive back-ends and the page loader, and the prompt
// through which a back-end asks the reader for a password.
#include <string>

namespace folivant {

struct ArchivePasswordState {
  // The password for the encrypted entries of the current document.
  std::string ArchivePassword;
  // The container the prompt asks about; set by the back-end first.
  std::string PasswordArchivePath;
  // The reader confirmed the prompt (false after Cancel).
  bool PasswordEntered = false;
};
ArchivePasswordState& GetArchivePasswordState();

// Asks the reader for the password of PasswordArchivePath, modally over the
// main window: flashes the main window, shows the prompt captioned with the
// container's file name, gives the focus back afterwards. On OK it sets
// ArchivePassword and PasswordEntered; on Cancel PasswordEntered is false.
// Returns PasswordEntered.
class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  virtual bool AskPassword(const std::string& archive) = 0;
};

// A back-end's question for the password of `archive`'s encrypted pages:
// sets PasswordArchivePath and asks through `prompt`. False when the reader
// cancelled, or when there is no one to ask (a null prompt).
bool AskArchivePassword(const std::string& archive, PasswordPrompt* prompt);

}  // namespace folivant
