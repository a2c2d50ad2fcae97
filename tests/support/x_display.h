#pragma once
// A private X server (Xvfb) for tests that watch the real program's windows
// as a user's X server shows them: with no window manager, so nothing but
// the program itself paints or exposes its windows. The test talks to the
// server through Xlib: it finds a process's windows by their _NET_WM_PID,
// reads their titles, asks them to close as a window manager would, and
// grabs their pixels.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace folivant::testing {

class XDisplay {
 public:
  // Starts Xvfb on a free display; ok() is false when Xvfb is missing or
  // did not start (tests then skip).
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return display_ != nullptr; }
  // ":N", for the DISPLAY of the programs under test.
  const std::string& name() const { return name_; }

  // The top-level windows of process `pid` that are mapped and viewable,
  // oldest first.
  std::vector<unsigned long> ViewableWindowsOf(pid_t pid);
  // The window's title (_NET_WM_NAME, else WM_NAME).
  std::string Title(unsigned long window);
  // The window that has the keyboard focus; 0 when none has it.
  unsigned long FocusWindow();
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager does
  // when the reader clicks its close button.
  void RequestClose(unsigned long window);
  // Presses and releases the key `keysym_name` ("Next", "End" ...: an X
  // keysym name) in the window, as the keyboard would with the window
  // focused; with `control`, as with Ctrl held down.
  void PressKey(unsigned long window, const char* keysym_name, bool control = false);

  // What the screen shows where the window is (the part of it on the
  // screen), as 0x00RRGGBB, row by row; empty when the window is not
  // viewable.
  std::vector<std::uint32_t> Grab(unsigned long window, int& width, int& height);

 private:
  pid_t server_ = -1;
  std::string name_;
  void* display_ = nullptr;  // Display*
};

}  // namespace folivant::testing
