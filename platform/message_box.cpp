/*
 * Decides who answers a message box and turns the button pressed into a MsgResult. A request
 * passes the asking-nothing flag first, then the calling thread's relay, then a test's answerer,
 * and only after these does it reach a real QMessageBox. The button table made by ButtonsOf serves
 * both the real box and the answer of a closed one, so the two agree. The scoped classes put back
 * what they replaced, so they must end in the reverse order of their making.
 */
#include "platform/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/screen_fitted_message_box.h"
#include "platform/shown_text.h"

namespace folivant::platform {
namespace {

MessageBoxAnswerer& Answerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

// Atomic, since boxes may be asked for on threads other than the one that sets it.
std::atomic<bool> g_asking_nothing{false};

// The relay of the calling thread, if any (ScopedMessageBoxRelay).
thread_local MessageBoxRelay thread_relay;

// Read and called without a lock, so it is to be set before other threads can ask for a box.
std::function<void(bool)>& FrameHook() {
  static std::function<void(bool)> hook;
  return hook;
}

struct ButtonSpec {
  QMessageBox::StandardButton qt;
  MsgResult result;
};

// The order is the one `default_button` counts in. The list is never empty, even for a value
// outside the enum, and ClosedBoxAnswer and ShowReal rely on that when they take an element.
std::vector<ButtonSpec> ButtonsOf(MsgButtons b) {
  using Q = QMessageBox;
  switch (b) {
    case MsgButtons::Ok: return {{Q::Ok, MsgResult::Ok}};
    case MsgButtons::OkCancel: return {{Q::Ok, MsgResult::Ok}, {Q::Cancel, MsgResult::Cancel}};
    case MsgButtons::AbortRetryIgnore:
      return {{Q::Abort, MsgResult::Abort}, {Q::Retry, MsgResult::Retry}, {Q::Ignore, MsgResult::Ignore}};
    case MsgButtons::YesNoCancel:
      return {{Q::Yes, MsgResult::Yes}, {Q::No, MsgResult::No}, {Q::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo: return {{Q::Yes, MsgResult::Yes}, {Q::No, MsgResult::No}};
    case MsgButtons::RetryCancel: return {{Q::Retry, MsgResult::Retry}, {Q::Cancel, MsgResult::Cancel}};
  }
  return {{Q::Ok, MsgResult::Ok}};
}

QMessageBox::Icon QtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// The answer of a box closed without a button (Escape, or its close), as
// QMessageBox picks its escape button: Cancel, else No, else the first.
MsgResult ClosedBoxAnswer(const std::vector<ButtonSpec>& specs) {
  // The outer loop runs over the answers, so Cancel wins over No wherever it stands in the list:
  // YesNoCancel gives Cancel, YesNo gives No, and AbortRetryIgnore, having neither, gives Abort.
  for (const MsgResult safe : {MsgResult::Cancel, MsgResult::No}) {
    for (const ButtonSpec& s : specs) {
      if (s.result == safe) return s.result;
    }
  }
  return specs.front().result;
}

MsgResult ShowReal(const MessageBoxRequest& request, QWidget* parent) {
  const std::unique_ptr<QMessageBox> shown = MakeScreenFittedMessageBox(
      QtIcon(request.icon), ShownText(request.title), ShownText(request.text), parent);
  QMessageBox& box = *shown;
  const std::vector<ButtonSpec> specs = ButtonsOf(request.buttons);
  QMessageBox::StandardButtons all;
  for (const ButtonSpec& s : specs) all |= s.qt;
  box.setStandardButtons(all);
  // An index the box has no button for falls back to the first: 2 on a YesNo box makes Yes the
  // default.
  const size_t def = request.default_button >= 0 && static_cast<size_t>(request.default_button) < specs.size()
                         ? static_cast<size_t>(request.default_button)
                         : 0;
  box.setDefaultButton(specs[def].qt);
  // Runs an event loop of its own until the box closes, so timers and other events of the program
  // are handled meanwhile.
  const int pressed = box.exec();
  for (const ButtonSpec& s : specs) {
    if (pressed == s.qt) return s.result;
  }
  // Closed without a button (Escape on a box without Cancel).
  return ClosedBoxAnswer(specs);
}

}  // namespace

// The flag is tested before the relay, so a worker thread too gets its answer without waiting for
// another thread. It is read only on entry: setting it does not close a box already open. A
// relayed request returns before the frame hook, which is left to whoever shows the box; a
// scripted answer does pass through the hook.
MsgResult ShowMessageBox(const MessageBoxRequest& request, QWidget* parent) {
  if (AskingNothing()) return ClosedBoxAnswer(ButtonsOf(request.buttons));
  if (thread_relay) return thread_relay(request, parent);
  if (FrameHook()) FrameHook()(true);
  const MsgResult result = Answerer() ? Answerer()(request) : ShowReal(request, parent);
  if (FrameHook()) FrameHook()(false);
  return result;
}

MsgResult ShowMessageBox(const std::string& title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons, QWidget* parent) {
  MessageBoxRequest r;
  r.title = title;
  r.text = text;
  r.icon = icon;
  r.buttons = buttons;
  return ShowMessageBox(r, parent);
}

MsgResult ClosedMessageBoxAnswer(MsgButtons buttons) { return ClosedBoxAnswer(ButtonsOf(buttons)); }

ScopedMessageBoxRelay::ScopedMessageBoxRelay(MessageBoxRelay relay) : previous_(std::move(thread_relay)) {
  thread_relay = std::move(relay);
}

ScopedMessageBoxRelay::~ScopedMessageBoxRelay() { thread_relay = std::move(previous_); }

void SetAskingNothing(bool asking_nothing) { g_asking_nothing.store(asking_nothing); }
bool AskingNothing() { return g_asking_nothing.load(); }

void SetMessageBoxFrameHook(std::function<void(bool)> hook) { FrameHook() = std::move(hook); }

// The installed function holds `this`, which is why the object cannot be copied. The index is
// taken before the request is recorded, so with the answers {No, Yes} the first box gets No and
// the second and later ones Yes.
ScopedMessageBoxAnswerer::ScopedMessageBoxAnswerer(std::vector<MsgResult> answers)
    : answers_(std::move(answers)), previous_(std::move(Answerer())) {
  Answerer() = [this](const MessageBoxRequest& request) {
    const size_t i = shown_.size();
    shown_.push_back(request);
    if (answers_.empty()) return MsgResult::Ok;
    return i < answers_.size() ? answers_[i] : answers_.back();
  };
}

ScopedMessageBoxAnswerer::~ScopedMessageBoxAnswerer() { Answerer() = std::move(previous_); }

}  // namespace folivant::platform
