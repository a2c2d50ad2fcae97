#pragma once
// The search of PATH for an outside program (7z for a .cb7, the PDF
// converter), asked off the interface thread. Each folder of PATH is asked
// on its own, in the turn of its own mount (asker.h): a folder on a share
// that does not answer holds a worker, never the window, and never the
// folders after it. The program is the first one found in PATH's order, as
// FindProgramOnPath finds it; a folder that has not answered within
// kProgramSearchPatience no longer holds the search up: a program found in
// a later folder is taken, and when none is, the search ends without one.
// A folder that cannot be asked (its mount is no longer asked) counts as
// one without the program.
//
// While the search waits, `window` shows the busy pointer and an Escape
// given to it gives the search up.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace folivant::platform {

inline constexpr std::chrono::milliseconds kProgramSearchPatience{2000};

class ProgramSearchStop;

// The program `name` as FindProgramOnPath (program_start.h) finds it, the
// absolute `name` itself when it is a runnable file; "" when there is none,
// or none answered in time. Nothing when the search was given up: Escape,
// `stop`, or `window` went (a dialog that finished too).
std::optional<std::string> FindProgramWhileAnswering(QWidget* window, const std::string& name,
                                                     ProgramSearchStop* stop = nullptr);

// Gives a search under way up from outside it (a Stop clicked): its wait
// ends as by Escape. Nothing when no search is under way.
class ProgramSearchStop {
 public:
  void GiveUp() {
    if (give_up_) give_up_();
  }

 private:
  friend std::optional<std::string> FindProgramWhileAnswering(QWidget*, const std::string&, ProgramSearchStop*);
  std::function<void()> give_up_;
};

}  // namespace folivant::platform
