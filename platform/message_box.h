#pragma once
// Every message box of the program is shown through ShowMessageBox. Tests
// install an answerer that sees the box (title, text, icon, buttons) and
// returns a scripted button, so dialogs never block a test run.
//
// The button, icon and result values are the classic message-box numbers,
// so callers can keep the combinations they were written with.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace folivant::platform {

enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
  std::string title;
  std::string text;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  int default_button = 0;  // 0 = first button, 1 = second, 2 = third
};

// Shows a modal box (owned by `parent` when given) and returns the button
// pressed; Escape gives Cancel or No where the box has one. The frame hook,
// when set, is called with true before and false after the box.
MsgResult ShowMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);

// Convenience form.
MsgResult ShowMessageBox(const std::string& title, const std::string& text,
                         MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                         QWidget* parent = nullptr);

// Called with true before every box and false after it (the owner of the
// "always on top" state takes its windows off that level meanwhile).
void SetMessageBoxFrameHook(std::function<void(bool before)> hook);

// Once the program is ending on a signal it asks the reader nothing: while
// set, every box returns at once, unshown and unrecorded, the answer its
// close gives (Cancel, else No, where it has one, else its first button). The
// program's other questions (the rating question) look here too.
void SetAskingNothing(bool asking_nothing);
bool AskingNothing();

// The answer a box of `buttons` gives when it is closed unanswered: Cancel,
// else No, where it has one, else its first button.
MsgResult ClosedMessageBoxAnswer(MsgButtons buttons);

// Boxes belong to the interface thread. While alive, a relay installed on
// the thread that made it receives every box that thread asks for, with
// its owner, in place of showing it, and returns the button pressed: it
// has the box shown on the interface thread (a worker writing files waits
// for the answer there). Other threads are untouched.
using MessageBoxRelay = std::function<MsgResult(const MessageBoxRequest& request, QWidget* parent)>;
class ScopedMessageBoxRelay {
 public:
  explicit ScopedMessageBoxRelay(MessageBoxRelay relay);
  ~ScopedMessageBoxRelay();
  ScopedMessageBoxRelay(const ScopedMessageBoxRelay&) = delete;
  ScopedMessageBoxRelay& operator=(const ScopedMessageBoxRelay&) = delete;

 private:
  MessageBoxRelay previous_;
};

using MessageBoxAnswerer = std::function<MsgResult(const MessageBoxRequest&)>;

// For tests: while alive, boxes are not shown; each is recorded and answered
// from the script in order (the last answer repeats; Ok when none given).
class ScopedMessageBoxAnswerer {
 public:
  explicit ScopedMessageBoxAnswerer(std::vector<MsgResult> answers = {});
  ~ScopedMessageBoxAnswerer();
  ScopedMessageBoxAnswerer(const ScopedMessageBoxAnswerer&) = delete;
  ScopedMessageBoxAnswerer& operator=(const ScopedMessageBoxAnswerer&) = delete;

  const std::vector<MessageBoxRequest>& shown() const { return shown_; }

 private:
  std::vector<MsgResult> answers_;
  std::vector<MessageBoxRequest> shown_;
  MessageBoxAnswerer previous_;
};

}  // namespace folivant::platform
