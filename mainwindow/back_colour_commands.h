#pragma once
// The background colour around the page: a colour chosen in the colour
// dialog (line 22), or one taken from the page's border (line 232). The
// colour sits on the window, its viewport, the page picture and the
// magnifier's frame and picture.
//
// Turning the automatic colour off puts back the chosen colour of line 22,
// never the last colour taken from a page; cancelling the colour dialog
// changes nothing at all.
#include "imaging/viewing_state.h"
#include "mainwindow/view_command_window.h"

namespace folivant {

class BackColourCommands {
 public:
  BackColourCommands(ViewCommandWindow& window, ViewingState state) : window_(window), state_(state) {}

  // Choose a colour (menuCambiarColor and its context-menu twin).
  void menuCambiarColor_Click();
  // The automatic colour, after menuCambiarColorAutomatic's trigger flipped
  // its mark; the context menu's twin takes the same mark.
  void menuCambiarColorAutomatic_Click();
  // The context menu's item, after its trigger flipped its own mark.
  void mnuPopupCambiarColorAutomatic_Click();

 private:
  bool DocumentOpen() const { return *state_.DocumentKind != kDocumentNone; }

  ViewCommandWindow& window_;
  ViewingState state_;
};

}  // namespace folivant
