#pragma once
// Lock-key state of the keyboard. On X11 it is read from XKB; elsewhere
// (Wayland, no display) there is no portable way to ask, and it reads off.
#include <optional>

namespace folivant::platform {

bool IsCapsLockOn();

// For tests: force the answer (nullopt returns to the real keyboard).
void SetCapsLockStateForTesting(std::optional<bool> state);

}  // namespace folivant::platform
