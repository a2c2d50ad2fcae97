#include "platform/ending_signals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace folivant::platform {
namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr const char* kHoldVariable = "FOLIVANT_HOLD_ENDING_MS";
// The longest hold the variable may ask for: ten minutes.
constexpr int kLongestHoldMs = 600000;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

// What the handler reads: plain lock-free atomics, set before it is installed.
std::atomic<int> g_first_signal{0};
std::atomic<int> g_pipe_write{-1};
std::array<std::atomic<bool>, kEndingSignals.size()> g_caught{};

// The actions in place before ours, restored when the object goes.
std::array<struct sigaction, kEndingSignals.size()> g_previous{};
bool g_live = false;

void SetDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Async-signal-safe: atomics, sigaction, write and raise only.
extern "C" void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  int none = 0;
  if (g_first_signal.compare_exchange_strong(none, signal)) {
    // Any further ending signal takes its default action: the program is
    // ending, and a second signal says not to wait for it.
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      if (g_caught[i].load()) SetDefaultAction(kEndingSignals[i]);
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = g_pipe_write.load();
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
  } else {
    // A second signal reached another thread before the first reset the
    // actions: it ends the process now.
    SetDefaultAction(signal);
    ::raise(signal);
  }
  errno = saved_errno;
}

// The hold asked for by the environment: a whole number of milliseconds
// up to the longest hold; none for anything else.
std::optional<int> HoldFromEnvironment() {
  const char* text = std::getenv(kHoldVariable);
  if (text == nullptr) return std::nullopt;
  const std::string_view digits(text);
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kLongestHoldMs) return std::nullopt;
  return value;
}

}  // namespace

EndingSignals::EndingSignals(std::function<void(int)> on_ending) : on_ending_(std::move(on_ending)) {
  if (g_live) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_live = true;
  g_first_signal.store(0);
  g_pipe_write.store(fds[1]);
  notifier_ = new QSocketNotifier(static_cast<qintptr>(fds[0]), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndingSignals::ReadSignal);

  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction current {};
    if (::sigaction(kEndingSignals[i], nullptr, &current) != 0) continue;
    // Started with the signal ignored (nohup, a background job): the one
    // who started the program wants it to go on.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) ::sigaddset(&action.sa_mask, signal);
    // Interrupted reads and waits start again: no code of the program
    // expects EINTR from these signals.
    action.sa_flags = SA_RESTART;
    g_caught[i].store(true);
    if (::sigaction(kEndingSignals[i], &action, &g_previous[i]) != 0) g_caught[i].store(false);
  }
}

EndingSignals::~EndingSignals() {
  if (!notifier_) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (!g_caught[i].exchange(false)) continue;
    // A signal that came already left its default action in place; any
    // other goes back to what it was.
    if (g_first_signal.load() == 0) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  const int write_end = g_pipe_write.exchange(-1);
  const int read_end = static_cast<int>(notifier_->socket());
  delete notifier_;
  ::close(read_end);
  ::close(write_end);
  g_live = false;
}

bool EndingSignals::Received() { return g_first_signal.load() != 0; }

void EndingSignals::ReadSignal() {
  unsigned char byte = 0;
  ssize_t got = 0;
  while ((got = ::read(static_cast<int>(notifier_->socket()), &byte, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1) return;
  // One call only: the handler writes once.
  notifier_->setEnabled(false);
  const int signal = byte;
  if (const std::optional<int> hold = HoldFromEnvironment()) {
    QTimer::singleShot(*hold, this, [this, signal] { on_ending_(signal); });
    return;
  }
  on_ending_(signal);
}

}  // namespace folivant::platform
