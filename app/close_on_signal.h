#pragma once
// How the program ends on an ending signal (platform/ending_signals.h): as
// the close of its main window ends it, asking nothing. From the signal on
// no question shows (platform::AskingNothing); every popup and modal window
// up is closed, each answering as its close or Cancel does, and once none
// is up and the program is ready to close (its start-up has ended), `close`
// runs: the main window's close, whose unload writes the settings, the
// reading position and the lists, ends the pre-extraction child and removes
// the work folders.
//
// A window that will not close yet (a progress window while its work runs)
// is asked again every kRetryMs. The main window closes on a later step than
// the windows closed before it, so that the code that showed them has had
// their answers first; a modal window that comes up during its close is
// closed too. A second signal meanwhile ends the process at once.
#include <QTimer>
#include <functional>

namespace folivant {

class CloseOnSignal {
 public:
  static constexpr int kRetryMs = 20;

  CloseOnSignal(std::function<bool()> ready, std::function<void()> close);

  // The signal came: the close begins (once; later calls do nothing).
  void Begin();
  bool Begun() const { return begun_; }
  // How many times it has looked at the windows up since it began (each
  // step, the first one and every retry).
  int Steps() const { return steps_; }

 private:
  // Closes what is up; true when nothing was up.
  static bool CloseWindowsUp();
  void Step();

  std::function<bool()> ready_;
  std::function<void()> close_;
  QTimer retry_;
  bool begun_ = false;
  bool closed_ = false;
  int steps_ = 0;
};

}  // namespace folivant
