#pragma once
// The part of an archive listing that reads the file (a RAR's block
// headers, an ACE directory) runs on a worker, so that an archive on a
// mount that hangs its reads holds the worker and not the window. The
// interface thread waits for it with its event loop running (answer_wait.h):
// the window repaints and its timers run, the main window shows the busy
// pointer, and Escape gives the read up. The reader's other input (keys,
// clicks, the wheel) is refused meanwhile, so that no command the reader
// gives reaches the back-end, or opens another document, while its listing
// is away. Only the reader's input is refused: the timers, and whatever
// else the event loop delivers, still run during the wait, and a command
// they start can still reach the back-end meanwhile. What the listing
// does with what was read (a password asked, a message shown) runs
// afterwards on the interface thread, as before.
//
// Called off the interface thread, or in a process without an event loop,
// the read runs at once where it is called.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/answering/answer_wait.h"
#include "platform/answering/asker.h"

class QWidget;

namespace folivant {

namespace read_away_detail {
// Whether the read must go to a worker: on the interface thread of a
// program with an event loop.
bool ReadsAway();
// While it lives: the busy pointer on `window`, Escape calls `escape`, and
// the reader's other input is refused (platform/answering/wait_keys.h).
class AwayScope {
 public:
  AwayScope(QWidget* window, std::function<void()> escape);
  ~AwayScope();
  AwayScope(const AwayScope&) = delete;
  AwayScope& operator=(const AwayScope&) = delete;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};
// The main window, which the wait is shown on.
QWidget* AwayWindow();
// Tells the reader that `archive` does not answer (`error`).
void ShowArchiveNotAnswering(const std::string& archive, int error);
}  // namespace read_away_detail

// What `read` (which reads `archive`) gives, read as said above; nothing
// when Escape gave it up or it did not answer, the latter told to the
// reader when `report_errors`. An exception `read` throws is thrown here,
// on the calling thread. `read` must own what it touches: a read given up
// may go on on its worker after this returns, and what it gives then is
// dropped.
template <typename Result>
std::optional<Result> ReadOffInterface(const std::string& archive, bool report_errors, std::function<Result()> read) {
  if (!read_away_detail::ReadsAway()) return read();
  struct Outcome {
    std::optional<Result> value;
    std::exception_ptr thrown;
  };
  std::function<Outcome()> guarded = [read = std::move(read)] {
    Outcome outcome;
    try {
      outcome.value = read();
    } catch (...) {
      outcome.thrown = std::current_exception();
    }
    return outcome;
  };
  QObject receiver;
  platform::Asker asker(&receiver);
  platform::Answer<Outcome> answer;
  {
    QWidget* window = read_away_detail::AwayWindow();
    const read_away_detail::AwayScope scope(window, [&asker] { asker.GiveUp(0); });
    answer = platform::AwaitAnswer<Outcome>(asker, 0, archive, std::string(), std::move(guarded));
  }
  if (answer.DoesNotAnswer() && report_errors) read_away_detail::ShowArchiveNotAnswering(archive, answer.error);
  if (!answer.value) return std::nullopt;
  if (answer.value->thrown) std::rethrow_exception(answer.value->thrown);
  return std::move(answer.value->value);
}

}  // namespace folivant
