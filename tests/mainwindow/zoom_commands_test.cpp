// The zoom and fit commands without a window: the layout mode of each, the
// finishing steps in their order, and the fit mode remembered only for
// containers and PDF files.
#include "mainwindow/zoom_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/page_layout.h"

namespace folivant {
namespace {

// The three overrides append to one list, so a single comparison checks the layout, the finish and
// the caption as well as their order.
class RecordingZoomWindow final : public ZoomCommandWindow {
 public:
  void LayoutPages(int mode) override { calls.push_back("layout " + std::to_string(mode)); }
  void FinishLayout() override { calls.push_back("finish"); }
  void RefreshCaption() override { calls.push_back("caption"); }
  std::vector<std::string> calls;
};

TEST(ZoomCommands, EachCommandLaysOutFinishesAndStoresItsFitMode) {
  struct Case {
    ZoomCommand command;
    int mode;
    const char* stored;  // nullptr: line 68 untouched
  };
  const Case cases[] = {
      {ZoomCommand::FitWidth, LayoutFitWidth, "0"},   {ZoomCommand::FitBoth, LayoutFitBoth, "1"},
      {ZoomCommand::FitHeight, LayoutFitHeight, "2"}, {ZoomCommand::ActualSize, LayoutActualSize, "3"},
      {ZoomCommand::ZoomIn, LayoutZoomIn, nullptr},   {ZoomCommand::ZoomOut, LayoutZoomOut, nullptr},
  };
  for (int kind : {kDocumentContainer, kDocumentPdf, kDocumentImages, kDocumentNone}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " mode " + std::to_string(c.mode));
      ConfigStore store;
      // No case stores "9", so finding it after the run proves that the line was not written.
      store.ConfigLines[CfgFitMode] = "9";
      // The state takes the addresses of this variable and of the store, so both must live until
      // Run has returned.
      int document_kind = kind;
      ViewingState state;
      state.DocumentKind = &document_kind;
      state.store = &store;
      RecordingZoomWindow window;
      ZoomCommands(window, state).Run(c.command);
      EXPECT_EQ(window.calls,
                (std::vector<std::string>{"layout " + std::to_string(c.mode), "finish", "caption"}));
      // Both conditions must hold: FitHeight on a PDF turns "9" into "2", while FitHeight on
      // images, or ZoomIn on a PDF, leaves "9".
      const bool stores = c.stored != nullptr && (kind == kDocumentContainer || kind == kDocumentPdf);
      EXPECT_EQ(store.Line(CfgFitMode), stores ? c.stored : "9");
      // Compared with the flag itself, so a change mark set without a stored fit mode fails as
      // surely as a missing one.
      EXPECT_EQ(store.ConfigLineChanged[CfgFitMode], stores);
      EXPECT_EQ(store.ConfigDirty, stores);
    }
  }
}

}  // namespace
}  // namespace folivant
