#pragma once
// What the context menu (mnuPopup) copies from the main menu each time it
// opens: the items whose enabled or checked state follows a main-menu twin,
// and the page-list item, which is off in full screen whatever its twin
// says. Items missing from the result (the control-bar position, the
// automatic colour, the rotation and the neighbour-container items) keep
// the state their own commands gave them.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace folivant {

struct ContextMenuItemState {
  std::string_view item;
  // nullopt: that side of the item is left as it is.
  std::optional<bool> enabled;
  std::optional<bool> checked;
};

// The states to give the context menu's items, from the main menu's items
// (looked up by name) and the full-screen state, in the order they are set:
// first the enabled states, then the checked states. An item may appear
// once for each.
std::vector<ContextMenuItemState> ContextMenuStates(const std::function<bool(std::string_view item)>& enabled,
                                                    const std::function<bool(std::string_view item)>& checked,
                                                    bool full_screen);

}  // namespace folivant
