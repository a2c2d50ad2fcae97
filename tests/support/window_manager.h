#pragma once
// A real window manager (openbox, with its default settings and theme) on
// a test's own X display, for the tests of how windows look once framed:
// the title bar it draws, where it places a window. Started by the test and
// stopped at its end.
#include <sys/types.h>

#include <string>

namespace folivant::testing {

class WindowManager {
 public:
  // Starts openbox on `display` (":N") with its settings read from
  // `config_home` (an empty folder: openbox's own defaults) and waits until
  // it manages the screen.
  WindowManager(const std::string& display, const std::string& config_home);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ok() const { return why_.empty(); }
  // Why it is not running (openbox missing, did not start …).
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = -1;
  std::string why_;
};

}  // namespace folivant::testing
