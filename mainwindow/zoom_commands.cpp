#include "mainwindow/zoom_commands.h"

#include "viewer/page_layout.h"

namespace folivant {

int LayoutModeOf(ZoomCommand command) {
  switch (command) {
    case ZoomCommand::FitWidth: return LayoutFitWidth;
    case ZoomCommand::FitBoth: return LayoutFitBoth;
    case ZoomCommand::FitHeight: return LayoutFitHeight;
    case ZoomCommand::ActualSize: return LayoutActualSize;
    case ZoomCommand::ZoomIn: return LayoutZoomIn;
    case ZoomCommand::ZoomOut: return LayoutZoomOut;
  }
  return LayoutCurrentMode;
}

const char* StoredFitModeOf(ZoomCommand command) {
  switch (command) {
    case ZoomCommand::FitWidth: return "0";
    case ZoomCommand::FitBoth: return "1";
    case ZoomCommand::FitHeight: return "2";
    case ZoomCommand::ActualSize: return "3";
    case ZoomCommand::ZoomIn:
    case ZoomCommand::ZoomOut: return nullptr;
  }
  return nullptr;
}

void ZoomCommands::Run(ZoomCommand command) {
  // A layout already running makes LayoutPages do nothing; the finishing
  // steps still run.
  window_.LayoutPages(LayoutModeOf(command));
  window_.FinishLayout();
  window_.RefreshCaption();
  const char* stored = StoredFitModeOf(command);
  const int kind = *state_.DocumentKind;
  if (stored != nullptr && (kind == kDocumentContainer || kind == kDocumentPdf)) {
    state_.store->ChangeLine(CfgFitMode, stored);
  }
}

}  // namespace folivant
