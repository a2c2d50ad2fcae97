#include "mainwindow/page_click_actions.h"

namespace folivant {

namespace {

bool NeedsPressedPoint(int code) {
  return code == kActionZoomIn || code == kActionZoomOut || code == kActionCentreOnClick;
}

}  // namespace

void PageClickActions::Run(const PressOutcome& o) {
  if (o.button < 1 || o.button > 6 || o.side < 0 || o.side > 1) return;
  const int single = tables_.MouseClickActions[o.button][o.side];
  const int dbl = tables_.MouseDoubleClickActions[o.button][o.side];
  const bool page = o.control == PressControl::Page;
  switch (o.kind) {
    case PressOutcome::Kind::SingleClick:
      RunCode(single, o.control, o.x, o.y);
      return;
    case PressOutcome::Kind::DoubleClick:
      // Dragging is a single-click action only.
      if (dbl == kActionDragImage || (page && NeedsPressedPoint(dbl))) return;
      RunCode(dbl, o.control, o.x, o.y);
      return;
    case PressOutcome::Kind::DoubleClickPressEnded:
      if (!page) return;
      if (dbl == kActionCentreOnClick) {
        CentredByDoubleClick = true;
        window_.CentreOn(o.x, o.y);
      } else if (dbl == kActionZoomIn || dbl == kActionZoomOut) {
        RunCode(dbl, o.control, o.x, o.y);
      }
      return;
  }
}

void PageClickActions::RunIfEnabled(std::string_view item) {
  if (window_.ItemEnabled(item)) window_.RunItem(item);
}

void PageClickActions::RunCode(int code, PressControl control, double x, double y) {
  const bool page = control == PressControl::Page;
  switch (code) {
    case kActionLineJump:
      if (window_.DocumentOpen()) window_.SaltoDeLinea();
      return;
    case kActionContextMenu: window_.ShowContextMenu(); return;
    case kActionZoomIn:
    case kActionZoomOut: {
      const std::string_view item = MouseActionCommand(code);
      if (!window_.ItemEnabled(item)) return;
      if (page) {
        window_.ZoomAtPoint(code == kActionZoomIn ? 2 : 0, x, y);
      } else {
        window_.RunItem(item);
      }
      return;
    }
    case kActionCentreOnClick:
      if (page) window_.CentreOn(x, y);
      return;
    case kActionMagnifier:
      if (!window_.ItemEnabled("mnuLupaActivate")) return;
      window_.cmdModoZoom_Click();
      if (control == PressControl::Page || control == PressControl::Background) {
        window_.MoveLoupeToPress(control, x, y);
      }
      return;
    case kActionNextPage:
    case kActionPreviousPage:
    case kActionSwapDoublePagePairs:
    case kActionRotateClockwise:
    case kActionRotateAnticlockwise:
    case kActionLibrarySearch:
    case kActionDoublePage: RunIfEnabled(MouseActionCommand(code)); return;
    // These run whatever their item shows.
    case kActionNextContainer:
    case kActionPreviousContainer:
    case kActionFullScreen: window_.RunItem(MouseActionCommand(code)); return;
    default: return;  // 3 (the drag did the work), 8 and unknown codes
  }
}

std::string_view MouseActionCommand(int code) {
  switch (code) {
    case kActionNextPage: return "MenuSiguiente";
    case kActionPreviousPage: return "MenuAnterior";
    case kActionLineJump: return "SaltoDeLinea";
    case kActionZoomIn: return "MenuAumentar";
    case kActionZoomOut: return "MenuReducir";
    case kActionSwapDoublePagePairs: return "menuDoublePageChangePairs";
    case kActionMagnifier: return "mnuLupaActivate";
    case kActionNextContainer: return "mnuNextCBFile";
    case kActionPreviousContainer: return "mnuPrevCBFile";
    case kActionFullScreen: return "MenuFullScreen";
    case kActionRotateClockwise: return "menuGirarHorario";
    case kActionRotateAnticlockwise: return "menuGirarAntihorario";
    case kActionLibrarySearch: return "menuSearch";
    case kActionDoublePage: return "menuDoublePage";
    default: return {};
  }
}

}  // namespace folivant
