#pragma once
// The main window's menu tree as data: every menu, item and separator with
// its parent, its state in the window's design and the radio group it
// belongs to. frmMain builds its menu bar and its two pop-up menus from this
// one table, so the tree is read (and reviewed) in one place.
//
// Items of a control array (MenuReciente(0) to MenuReciente(9), ...) are one
// row with a count; each element gets the object name "Name(i)".
#include <span>
#include <string>
#include <string_view>

#include <QActionGroup>

namespace folivant {

enum class MenuEntryKind {
  Menu,       // a submenu (or a top-level menu of the bar)
  Item,       // a command
  Separator,  // a line between items
};

// Design state bits; an entry without any is enabled, visible and unchecked.
enum MenuDesign : unsigned {
  kDesignPlain = 0,
  kDesignCheckable = 1u << 0,  // its check mark is state (view state or a line)
  kDesignChecked = 1u << 1,    // checked in the design (implies checkable)
  kDesignDisabled = 1u << 2,
  kDesignHidden = 1u << 3,
};

struct MenuEntry {
  // Name of the menu that holds the entry; empty for the menu bar itself.
  // The two pop-up menus and the hidden top-level item have the parent
  // kPopupRoot: they belong to the window but not to the bar.
  std::string_view parent;
  std::string_view name;
  MenuEntryKind kind;
  unsigned design = kDesignPlain;
  // Radio group (see MenuGroups()); empty for none.
  std::string_view group = {};
  // Caption of the design. Most are placeholders that Uploadlanguage
  // replaces at load; the language items, "Zoom" and the pop-up roots keep
  // theirs.
  std::string_view caption = {};
  // 0 for a single entry; N for a control array of elements 0 to N-1.
  int array_count = 0;
};

inline constexpr std::string_view kPopupRoot = "<window>";

struct MenuGroup {
  std::string_view name;
  // Exclusive: checking one unchecks the others and a click never leaves
  // none checked. ExclusiveOptional: at most one is checked; a click on the
  // checked one unchecks it.
  QActionGroup::ExclusionPolicy policy;
};

// The rows, parents before their children, each menu's entries in order.
std::span<const MenuEntry> MenuTable();
std::span<const MenuGroup> MenuGroups();

// Object name of element `index` of a control array: "Name(index)".
std::string ArrayItemName(std::string_view name, int index);

}  // namespace folivant
