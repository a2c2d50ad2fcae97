#include "platform/keyboard_state.h"

#include <cstdlib>

#ifdef FOLIVANT_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace folivant::platform {
namespace {
std::optional<bool> g_forced;

#ifdef FOLIVANT_HAVE_X11
// One connection for the whole run: the password dialogs poll this on a timer.
Display* SharedDisplay() {
  static Display* display = [] { return std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr; }();
  return display;
}
#endif
}  // namespace

bool IsCapsLockOn() {
  if (g_forced) return *g_forced;
#ifdef FOLIVANT_HAVE_X11
  if (Display* d = SharedDisplay()) {
    unsigned int state = 0;
    if (XkbGetIndicatorState(d, XkbUseCoreKbd, &state) == Success) return (state & 1u) != 0;
  }
#endif
  return false;
}

void SetCapsLockStateForTesting(std::optional<bool> state) { g_forced = state; }

}  // namespace folivant::platform
