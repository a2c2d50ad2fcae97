#pragma once
// The six commands that scale the shown pages: fit width, fit width and
// height, fit height, 100 %, zoom in and zoom out. Each runs the page
// layout in its mode and finishes it on screen (the layout's calling
// protocol), puts the new zoom into the caption, and the explicit fits and
// 100 % remember the mode for the next container or PDF file (line 68).
#include "imaging/viewing_state.h"

namespace folivant {

enum class ZoomCommand { FitWidth, FitBoth, FitHeight, ActualSize, ZoomIn, ZoomOut };

// The layout mode of a command (viewer/page_layout.h).
int LayoutModeOf(ZoomCommand command);
// The fit mode stored in line 68, or nullptr for the zoom steps.
const char* StoredFitModeOf(ZoomCommand command);

class ZoomCommandWindow {
 public:
  virtual ~ZoomCommandWindow() = default;
  // PageLayout::LayoutPages(mode); it leaves LayoutBusy set.
  virtual void LayoutPages(int mode) = 0;
  // Shows and repaints the page picture, lets the message loop run once
  // (guarded against re-entry and a closing window) and clears LayoutBusy.
  virtual void FinishLayout() = 0;
  // SetFrmMainCaption with the caption of the pages shown.
  virtual void RefreshCaption() = 0;
};

class ZoomCommands {
 public:
  // `state` reaches DocumentKind and the configuration store.
  ZoomCommands(ZoomCommandWindow& window, ViewingState state) : window_(window), state_(state) {}

  void Run(ZoomCommand command);

 private:
  ZoomCommandWindow& window_;
  ViewingState state_;
};

}  // namespace folivant
