#pragma once
// The password state of the document being opened or read, shared by the
// opening engine, the archive back-ends and the page loader, and the prompt
// through which a back-end asks the reader for a password.
#include <QStringView>

#include <functional>
#include <string>
#include <utility>

namespace folivant {

struct ArchivePasswordState {
  // The password for the encrypted entries of the current document.
  std::string ArchivePassword;
  // The container the prompt asks about; set by the back-end first.
  std::string PasswordArchivePath;
  // The reader confirmed the prompt (false after Cancel).
  bool PasswordEntered = false;

  // What the current document has done so far; cleared by StartDocument.
  // The causes of failed extractions already reported (bit per
  // ExtractFailure), so that each is told once.
  unsigned ReportedFailures = 0;
  // The password was asked for again after it failed to open a page.
  bool PasswordAskedAgain = false;
  // What the prompt's remember box asked for the password typed (store it,
  // or forget the container's): done only once the password opened a page,
  // so that a mistyped one never replaces a good one.
  std::function<void()> RememberOnceOpened;
  // What the reader is told before the next password question, once (the
  // notice of a container opened again after a change on disk).
  std::function<void()> BeforeAsking;

  // A new document: no password (the last one's bytes overwritten),
  // nothing reported, nothing to remember.
  void StartDocument();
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
// sets PasswordArchivePath, runs BeforeAsking and asks through `prompt`. False when the reader
// cancelled, or when there is no one to ask (a null prompt).
bool AskArchivePassword(const std::string& archive, PasswordPrompt* prompt);

// A back-end extracted an encrypted entry with ArchivePassword: what the
// prompt's remember box asked for is done now, once.
void PasswordOpenedAPage();

// A copy of a password that is overwritten when it goes, so that a read on
// a worker leaves no copy of it behind. It is made from a reference and
// copied, never moved: a moved-from string may keep the bytes (a short
// string's stay in its own buffer), where no one would wipe them.
// Overwrites the whole buffer of `text`, past its end too (where an earlier,
// longer text may have left bytes), and empties it; the buffer stays.
void WipeString(std::string& text);

// Sets `password` to the UTF-8 of `text`, a password read from a control
// (as QString::toUtf8 gives it). The characters are encoded straight into
// `password`: QString::toStdString would leave the password in a byte array
// and a string freed unwiped. `password`'s earlier bytes are wiped first,
// so that a longer password, which needs a larger buffer, frees only a
// wiped one.
void TakePassword(std::string& password, QStringView text);

class PasswordCopy {
 public:
  PasswordCopy() = default;
  explicit PasswordCopy(const std::string& text) : text_(text) {}
  PasswordCopy(const PasswordCopy& other) : text_(other.text_) {}
  PasswordCopy& operator=(const PasswordCopy& other);
  ~PasswordCopy() { Wipe(); }
  const std::string& text() const { return text_; }
  void Wipe();

 private:
  std::string text_;
};

}  // namespace folivant
