// A comic made as a slide show, opened in the real main window offscreen:
// the question at the end of the open, answered through the message-box
// layer. "Yes" sets the view up through the real commands (double page off
// and fit both, each with its configuration line), enters full screen and
// starts the show; "No" leaves the view as it was.
#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>

#include "app/config_lines.h"
#include "app/shortcut_tables.h"
#include "mainwindow/main_window_commands.h"
#include "platform/message_box.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;

class SlideShowQuestionTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ApplyShortcutDefaults(harness.store.ConfigLines, 0);
    ShowForReading();
    // Double page and fit width, each with its line.
    harness.store.ConfigLines[CfgDoublePage] = "1";
    harness.store.ConfigLines[CfgFitMode] = "0";
    window->Item("menuDoublePage")->setChecked(true);
    window->Item("MenuVerAncho")->setChecked(true);
    // The show's timer ticks only when a test says so.
    resources->TimerAutoShow().blockSignals(true);
    comic = docs.File("Show.cbz");
    testing::PageFiles files =
        testing::NumberedPages(4, [](int i) { return testing::PlainPngPage(300, 400, qRgb(50 * i, 90, 200)); });
    // No wrap-around, two seconds a page.
    files.emplace_back("ConfigPresentation.txt", "show\r\n0\r\n2\r\n2\r\n2\r\n2\r\n");
    ASSERT_TRUE(testing::MakeZip(comic, files));
  }
  void TearDown() override {
    if (window->m_bFullScreen) window->SetFullScreen(false);
    RealOpeningTest::TearDown();
  }

  // Opens the comic answering the question with `answer`; the boxes shown.
  std::vector<platform::MessageBoxRequest> OpenAnswering(MsgResult answer) {
    ScopedMessageBoxAnswerer boxes({answer});
    Open(comic);
    QApplication::processEvents();
    return boxes.shown();
  }

  bool Enabled(const char* item) { return window->Item(item)->isEnabled(); }
  bool Checked(const char* item) { return window->Item(item)->isChecked(); }
  std::string Line(int line) { return harness.store.ConfigLines[line]; }

  std::string comic;
};

TEST_F(SlideShowQuestionTest, YesRunsTheRealViewCommandsAndStartsTheShow) {
  const auto boxes = OpenAnswering(MsgResult::Yes);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, LanguageCatalogue().GetString("MSGBOXSTARTPRESENTATION"));
  ASSERT_EQ(CurrentPage, 1);

  // Double page switched off by its command: the mark and the line; the
  // double-page commands disabled afterwards.
  EXPECT_FALSE(Checked("menuDoublePage"));
  EXPECT_EQ(Line(CfgDoublePage), "0");
  EXPECT_FALSE(Enabled("menuDoublePage"));
  EXPECT_FALSE(window->Button("cmdDoublePage")->isEnabled());
  EXPECT_FALSE(window->Button("cmdDoublePagePairs")->isEnabled());

  // Fit both by its command: the mark (alone in its group) and the line.
  EXPECT_TRUE(Checked("menuVerAmbos"));
  EXPECT_FALSE(Checked("MenuVerAncho"));
  EXPECT_EQ(Line(CfgFitMode), "1");

  // Full screen, the interval item disabled, the show running.
  EXPECT_TRUE(window->m_bFullScreen);
  EXPECT_FALSE(Enabled("menuSelecIntervaloAutoShow"));
  EXPECT_TRUE(Checked("menuAutoShow"));
  EXPECT_TRUE(GetConfigGlobals().PresentationActive);

  // Stopping the show gives the commands back and leaves full screen; the
  // view keeps its single page.
  opening->Commands().Show().menuAutoShow_Click();
  QApplication::processEvents();
  EXPECT_FALSE(GetConfigGlobals().PresentationActive);
  EXPECT_FALSE(window->m_bFullScreen);
  EXPECT_TRUE(Enabled("menuDoublePage"));
  EXPECT_TRUE(Enabled("menuSelecIntervaloAutoShow"));
  EXPECT_FALSE(Checked("menuDoublePage"));
  EXPECT_EQ(Line(CfgDoublePage), "0");
}

TEST_F(SlideShowQuestionTest, NoLeavesTheViewAsItWas) {
  const auto boxes = OpenAnswering(MsgResult::No);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(CurrentPage, 1);
  EXPECT_TRUE(Checked("menuDoublePage"));
  EXPECT_EQ(Line(CfgDoublePage), "1");
  EXPECT_TRUE(Enabled("menuDoublePage"));
  EXPECT_TRUE(Checked("MenuVerAncho"));
  EXPECT_EQ(Line(CfgFitMode), "0");
  EXPECT_FALSE(window->m_bFullScreen);
  EXPECT_FALSE(Checked("menuAutoShow"));
  EXPECT_FALSE(GetConfigGlobals().PresentationActive);
}

}  // namespace
}  // namespace folivant
