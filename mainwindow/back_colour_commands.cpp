#include "mainwindow/back_colour_commands.h"

#include <exception>
#include <optional>
#include <string>

#include "app/value_helpers.h"

namespace folivant {

void BackColourCommands::menuCambiarColor_Click() {
  const std::uint32_t remembered = window_.BackColour();
  const std::optional<std::uint32_t> chosen = window_.PickColour(remembered);
  if (!chosen) return;
  ConfigStore& store = *state_.store;
  window_.SetItemChecked("menuCambiarColorAutomatic", false);
  window_.SetItemChecked("mnuPopupCambiarColorAutomatic", false);
  // Marked changed only once the colour is on: a failure keeps the lines
  // as they are in the file.
  store.ConfigLines[CfgAutoBackColour] = "0";
  try {
    window_.SetBackColours(*chosen);
    if (DocumentOpen()) window_.RefreshPages();
  } catch (const std::exception&) {
    window_.SetBackColours(remembered);
    if (DocumentOpen()) window_.RefreshPages();
    return;
  }
  store.ChangeLine(CfgBackColour, std::to_string(*chosen));
  store.ChangeLine(CfgAutoBackColour, "0");
}

void BackColourCommands::menuCambiarColorAutomatic_Click() {
  const bool automatic = window_.ItemChecked("menuCambiarColorAutomatic");
  window_.SetItemChecked("mnuPopupCambiarColorAutomatic", automatic);
  state_.store->ChangeLine(CfgAutoBackColour, automatic ? "1" : "0");
  if (!automatic) {
    // The chosen colour, not the one the last page gave.
    const std::optional<std::int32_t> chosen = ParseLong(state_.store->Line(CfgBackColour));
    window_.SetBackColours(static_cast<std::uint32_t>(chosen.value_or(0)) & 0x00FFFFFFu);
    if (DocumentOpen()) window_.RefreshPages();
  } else if (DocumentOpen()) {
    window_.ApplyAutoBackColour();
    window_.RefreshPages();
  }
}

void BackColourCommands::mnuPopupCambiarColorAutomatic_Click() {
  window_.SetItemChecked("menuCambiarColorAutomatic", window_.ItemChecked("mnuPopupCambiarColorAutomatic"));
  menuCambiarColorAutomatic_Click();
}

}  // namespace folivant
