#pragma once
// The signals that end a program on this platform (SIGTERM from a logout, a
// shutdown or kill; SIGHUP from a closed terminal; SIGINT from Ctrl+C),
// turned into a call on the event loop, so that the program can end as the
// close of its window ends it rather than at once.
//
// The handler only records the signal and writes one byte into a pipe whose
// reading end the event loop watches. The first signal also gives all three
// back their default action: a second one, while the program is still
// ending, ends the process at once. A signal the program was started with
// ignored (nohup) stays ignored.
//
// FOLIVANT_HOLD_ENDING_MS=<n> in the environment holds the call back n ms
// after the signal; tests use it to send a second signal while the program
// is ending.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace folivant::platform {

class EndingSignals : public QObject {
 public:
  // Catches the signals while this lives; one object at a time. `on_ending`
  // runs once, on the event loop of the thread that made the object, with
  // the first signal's number.
  explicit EndingSignals(std::function<void(int signal)> on_ending);
  ~EndingSignals() override;
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // True once one of the signals has come since the object was made (and
  // after it went). Safe from any thread: work that does not return to the
  // event loop asks it between its steps.
  static bool Received();

 private:
  void ReadSignal();

  std::function<void(int)> on_ending_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace folivant::platform
