#pragma once
// A page transition chosen for one page change in place of the reader's
// own (configuration lines 105 type, 106 direction and 107 speed), so that
// a command can ask for an effect without touching those lines.
#include <optional>

namespace folivant {

struct TransitionChoice {
  int type = 0;
  int direction = 0;
  int speed = 0;
  friend bool operator==(const TransitionChoice&, const TransitionChoice&) = default;
};

// No choice: the page change plays the transition the lines name.
using TransitionOverride = std::optional<TransitionChoice>;

}  // namespace folivant
