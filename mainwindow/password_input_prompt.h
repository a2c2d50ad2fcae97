#pragma once
// The password prompt the archive back-ends ask through: frmPasswordInput
// shown modally over the main window of the window helpers
// (app/window_helpers.h).
#include <string>

#include "containers/archive_password.h"

namespace folivant {

class PasswordInputPrompt final : public PasswordPrompt {
 public:
  // Flashes the main window, records `archive` as PasswordArchivePath,
  // shows the window captioned with the container's file name and owned by
  // the main window, and gives the focus back to the main window when it
  // closes. Returns PasswordEntered; ArchivePassword holds the password
  // after OK. Without a widget application (a child process) there is no
  // one to ask: false, as after Cancel.
  bool AskPassword(const std::string& archive) override;
};

}  // namespace folivant
