#pragma once
// What a press on the page view runs once the click sequencer has decided
// it (viewer/click_sequencer.h): the action code of the button and side, on
// the control pressed. The same code means a little less off the page:
// zoom steps do not anchor at the pointer there, centring does nothing, and
// the magnifier's own controls do not move the lens.
//
// On the page, a double click whose action needs the pressed point (zoom
// in, zoom out, centre) runs when the claimed press's wait ends, at that
// press's point, not at the double click.
#include <string_view>

#include "app/mouse_actions.h"
#include "viewer/click_sequencer.h"

namespace folivant {

// The command-table entry (menu item or step) an action code runs; empty
// for the codes that run none (the drag, nothing, the context menu and the
// centring, which are the page view's own).
std::string_view MouseActionCommand(int code);

// The window's side of the actions.
class PageClickWindow {
 public:
  virtual ~PageClickWindow() = default;
  virtual bool ItemEnabled(std::string_view item) const = 0;
  // Runs the menu item's command as if the reader had chosen it.
  virtual void RunItem(std::string_view item) = 0;
  // A document (or a picture) is open.
  virtual bool DocumentOpen() const = 0;
  virtual void SaltoDeLinea() = 0;
  virtual void ShowContextMenu() = 0;
  // Zoom in (mode 2) or out (mode 0) keeping the page point (x, y), in
  // pixels of the page picture, under the pointer.
  virtual void ZoomAtPoint(int mode, double x, double y) = 0;
  // Scrolls so that the page point (x, y), pixels, comes to the middle.
  virtual void CentreOn(double x, double y) = 0;
  // The magnifier's mode button (on or off).
  virtual void cmdModoZoom_Click() = 0;
  // The lens follows the point (x, y) of `control`'s scale, given in the
  // window's client twips by the window.
  virtual void MoveLoupeToPress(PressControl control, double x, double y) = 0;
};

class PageClickActions {
 public:
  PageClickActions(PageClickWindow& window, const MouseActionTables& tables) : window_(window), tables_(tables) {}

  void Run(const PressOutcome& outcome);

  // A centring double click on the page: until the next press or release
  // there, a held button does not drag the page.
  bool CentredByDoubleClick = false;

 private:
  void RunCode(int code, PressControl control, double x, double y);
  void RunIfEnabled(std::string_view item);

  PageClickWindow& window_;
  const MouseActionTables& tables_;
};

}  // namespace folivant
