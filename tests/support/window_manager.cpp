/*
 * Starts openbox as a child process on a given X display and holds the constructor until a window
 * manager has announced itself there. The constructor spawns the program with an altered copy of
 * the environment, then polls the display; a failed step leaves its reason in why_, which ok()
 * takes as the verdict. The destructor stops the child through pid_, which is -1 whenever there is
 * no child left to reap.
 */
#include "tests/support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace folivant::testing {
namespace {

constexpr const char* kProgram = "/usr/bin/openbox";

// Whether a window manager has announced itself on the display's root
// window (_NET_SUPPORTING_WM_CHECK), as openbox does once it manages it.
bool Managed(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  // A missing property also counts as Success, with no items, so the status alone would not show
  // that a manager is there.
  const bool managed = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &items, &after, &value) == Success &&
                       value != nullptr && items == 1;
  if (value != nullptr) XFree(value);
  XCloseDisplay(d);
  return managed;
}

}  // namespace

WindowManager::WindowManager(const std::string& display, const std::string& config_home) {
  if (::access(kProgram, X_OK) != 0) {
    why_ = "openbox is not installed (scripts/packages.txt lists it; scripts/setup installs it)";
    return;
  }
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string variable = *e;
    // rfind from position 0 matches only at the start, so WAYLAND_DISPLAY= stays. An inherited
    // entry left in would stand before the new one of the same name and could win the lookup.
    if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
        variable.rfind("XDG_CONFIG_DIRS=", 0) != 0) {
      variables.push_back(variable);
    }
  }
  variables.push_back("DISPLAY=" + display);
  variables.push_back("XDG_CONFIG_HOME=" + config_home);
  variables.push_back("XDG_CONFIG_DIRS=/etc/xdg");
  std::vector<char*> env;
  // These pointers lead into the strings, so they are taken only once `variables` has stopped
  // growing.
  for (std::string& variable : variables) env.push_back(variable.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* const arguments[] = {const_cast<char*>(kProgram), nullptr};
  const int spawned = ::posix_spawn(&pid_, kProgram, &actions, nullptr, arguments, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    why_ = "openbox could not be started";
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Managed(display)) {
    const bool ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    // The child has been reaped and its pid may be reused, so the destructor must not signal it.
    // After a time-out pid_ stays, and the destructor still stops openbox.
    if (ended) pid_ = -1;
    if (ended || std::chrono::steady_clock::now() >= end) {
      why_ = "openbox did not take over the display";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace folivant::testing
