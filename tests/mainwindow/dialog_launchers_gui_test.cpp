// The commands that open one window each, on the real main window: every
// launcher runs its window's step inside the modal-dialog protocol (hand-off
// handle withdrawn and published again by its rule, drops off and back on,
// the arrow over the page, a slide show paused where the command says), the
// library's choice opens at its remembered page, and the new-version notice.
#include "mainwindow/dialog_launchers.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/instance_handoff.h"
#include "app/remembered_lists.h"
#include "containers/container_kind.h"
#include "platform/message_box.h"
#include "platform/web_page.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "viewer/page_view.h"

namespace folivant {
namespace {

using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;

// What a stand-in window saw while it was up.
struct InsideDialog {
  // While `ran` is false the other fields hold only their starting values, so tests that rely on
  // them check it first.
  bool ran = false;
  WindowHandle published = 0;
  bool drops = true;
  Qt::CursorShape page_pointer = Qt::BlankCursor;
  bool pointer_timer = true;
  bool show_running = false;
};

class DialogLaunchersTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    GetRememberedLists() = {};
    // The slide-show timer can still be started and stopped, which is what the tests look at, but
    // with its signals blocked it turns no page during a test.
    resources->TimerAutoShow().blockSignals(true);
    own = testing::kTestWindowHandle;
  }
  void TearDown() override {
    WithdrawActiveWindowHandle();
    GetRememberedLists() = {};
    RealOpeningTest::TearDown();
  }

  // Pictures in a folder count as loose pictures, not as a container. The handle rules depend on
  // this: after a window closes, the handle comes back for loose pictures but not for a container.
  void OpenLoosePictures() {
    for (int i = 1; i <= 3; ++i) {
      testing::WriteBytes(staging.File("p" + std::to_string(i) + ".png"), testing::PlainPngPage(40, 60, qRgb(i, 2, 3)));
    }
    Open(staging.path());
    ASSERT_EQ(DocumentKind, kDocumentImages);
  }

  // Eight pages, so that the remembered page 6 in the library test exists.
  std::string Comic(const std::string& name) {
    const std::string path = docs.File(name);
    EXPECT_TRUE(testing::MakeZip(
        path, testing::NumberedPages(8, [](int i) { return testing::PlainPngPage(40, 60, qRgb(i, 9, 9)); })));
    return path;
  }

  bool Drops() const {
    return window->acceptDrops() || window->pctImageVisible->acceptDrops() ||
           window->ImageVisible->acceptDrops() || window->List_FP->acceptDrops();
  }
  bool AllDrops() const {
    return window->acceptDrops() && window->pctImageVisible->acceptDrops() &&
           window->ImageVisible->acceptDrops() && window->List_FP->acceptDrops();
  }

  // Chooses `item` with a stand-in for `step` that records what it saw.
  InsideDialog Launch(const char* item, const char* step, const std::function<void()>& in_dialog = {}) {
    InsideDialog seen;
    CommandTable::Scope dialogs(window->Table());
    dialogs.Bind(step, [&] {
      seen.ran = true;
      seen.published = GetActiveWindowHandle();
      seen.drops = Drops();
      seen.page_pointer = window->ImageVisible->cursor().shape();
      seen.pointer_timer = resources->TimerCursorNull().isActive();
      seen.show_running = resources->TimerAutoShow().isActive();
      // Runs last, so that what the test changes from inside the window does not show in the
      // record.
      if (in_dialog) in_dialog();
    });
    window->Item(item)->trigger();
    QApplication::processEvents();
    return seen;
  }

  WindowHandle own = 0;
};

// The name of the menu item to trigger and the name under which its step stands in the command
// table.
struct Launcher {
  const char* item;
  const char* step;
};

TEST_F(DialogLaunchersTest, FullProtocolWithdrawsTheHandleTurnsDropsOffAndPutsAllBack) {
  OpenLoosePictures();
  for (const Launcher& launcher : {Launcher{"menuSearch", "LibraryDialog"}, Launcher{"mnuPreviews", "ThumbnailsDialog"}}) {
    SCOPED_TRACE(launcher.item);
    // Each round sets the state again, with values that differ from those expected inside: a
    // published handle, a wait cursor and a running pointer timer. A launcher that did nothing
    // would fail at once.
    SaveActiveWindowHandle(own);
    window->ImageVisible->setCursor(Qt::WaitCursor);
    resources->TimerCursorNull().start(1000);
    const InsideDialog seen = Launch(launcher.item, launcher.step);
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.published, 0) << "withdrawn while the window is up";
    EXPECT_FALSE(seen.drops);
    EXPECT_EQ(seen.page_pointer, Qt::ArrowCursor);
    EXPECT_FALSE(seen.pointer_timer);
    EXPECT_EQ(GetActiveWindowHandle(), own) << "loose pictures: published again";
    EXPECT_TRUE(AllDrops());
    // The page gets back the cursor it had before, not simply the arrow.
    EXPECT_EQ(window->ImageVisible->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(resources->TimerCursorNull().isActive()) << "left for the next page or pointer move";
  }
}

// The two rules differ when this window's handle was not the one withdrawn. The loose rule
// publishes whenever no handle stands at the end; the strict rule only gives back what the
// launcher itself took away.
TEST_F(DialogLaunchersTest, RepublishRulesAndAnotherWindowsHandle) {
  OpenLoosePictures();
  // Nothing published before: the loose rule (library) publishes, the strict
  // rule (thumbnails) does not.
  WithdrawActiveWindowHandle();
  Launch("mnuPreviews", "ThumbnailsDialog");
  EXPECT_EQ(GetActiveWindowHandle(), 0);
  Launch("menuSearch", "LibraryDialog");
  EXPECT_EQ(GetActiveWindowHandle(), own);

  // Another window's handle is neither withdrawn nor replaced; when it
  // vanishes meanwhile the loose rule publishes this window's.
  SaveActiveWindowHandle(4242);
  EXPECT_EQ(Launch("menuSearch", "LibraryDialog").published, 4242);
  EXPECT_EQ(GetActiveWindowHandle(), 4242);
  // The other window's handle disappears while the library is up, so at the end nothing is
  // published and the loose rule fills the gap.
  Launch("menuSearch", "LibraryDialog", [] { WithdrawActiveWindowHandle(); });
  EXPECT_EQ(GetActiveWindowHandle(), own);
  SaveActiveWindowHandle(4242);
  Launch("mnuPreviews", "ThumbnailsDialog", [] { WithdrawActiveWindowHandle(); });
  EXPECT_EQ(GetActiveWindowHandle(), 0) << "strict: only a handle this run withdrew comes back";
}

TEST_F(DialogLaunchersTest, TheLibrarysChoiceOpensAtItsRememberedPageAndKeepsTheHandleWithdrawn) {
  OpenLoosePictures();
  const std::string comic = Comic("Chosen.cbz");
  harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
  // A position line is the file's fingerprint, a space and the page. It is built from the comic
  // just written, so opening that comic finds page 6.
  ParsePositionLines(LineArray({FingerprintText(*GetFileFingerprint(comic)) + " 6"}, 0), GetRememberedLists());
  SaveActiveWindowHandle(own);
  Launch("menuSearch", "LibraryDialog", [&] { window->m_sOpenFileSearched = comic; });
  EXPECT_EQ(pages.Tag(), comic);
  EXPECT_EQ(CurrentPage, 6);
  // The handle was published and loose pictures were shown when the library opened. The rule looks
  // at what is shown afterwards, so the switch to a container keeps it withdrawn.
  EXPECT_EQ(GetActiveWindowHandle(), 0) << "a container is shown now";
  EXPECT_TRUE(AllDrops());

  // Nothing chosen: nothing opens.
  Launch("menuSearch", "LibraryDialog");
  EXPECT_EQ(pages.Tag(), comic);
}

TEST_F(DialogLaunchersTest, ThumbnailsPauseARunningShowAndTheHideShortcutHidesTheProgramAfterwards) {
  OpenLoosePictures();
  window->Item("menuAutoShow")->trigger();
  ASSERT_TRUE(resources->TimerAutoShow().isActive());
  const InsideDialog seen = Launch("mnuPreviews", "ThumbnailsDialog");
  // The timer is stopped while the thumbnails are up and started again afterwards; the menu item
  // stays checked throughout, as the show is only paused.
  EXPECT_FALSE(seen.show_running);
  EXPECT_TRUE(resources->TimerAutoShow().isActive()) << "the show runs again";
  EXPECT_TRUE(window->Item("menuAutoShow")->isChecked());

  // The library does not pause the show.
  EXPECT_TRUE(Launch("menuSearch", "LibraryDialog").show_running);

  // The flag is raised while the thumbnails are up and acted on once they have closed. It must be
  // cleared then, or the next look at the thumbnails would hide the program again.
  Launch("mnuPreviews", "ThumbnailsDialog", [&] { opening->Launchers().HideAfterPreviews = true; });
  // Either state counts as hidden.
  EXPECT_TRUE(window->m_bBossKeyActive || window->isMinimized());
  EXPECT_FALSE(opening->Launchers().HideAfterPreviews);
}

TEST_F(DialogLaunchersTest, LightLaunchersShowTheArrowAndTouchNeitherHandleNorDrops) {
  OpenLoosePictures();
  const Launcher light[] = {
      {"mnuSaltoDeLinea", "LineJumpDialog"},       {"menuRelatedPackages", "RelatedToolsDialog"},
      {"menuStatistics", "StatisticsDialog"},      {"MenuMouseConfig", "MouseSettingsDialog"},
      {"MenuTeclasRapidas", "KeyboardSettingsDialog"}, {"MenuAcerca", "AboutDialog"},
  };
  for (const Launcher& launcher : light) {
    SCOPED_TRACE(launcher.item);
    SaveActiveWindowHandle(own);
    // A shape that no launcher in the list is expected to show, so the check inside proves that
    // the launcher set the cursor itself.
    window->ImageVisible->setCursor(Qt::CrossCursor);
    resources->TimerCursorNull().start(1000);
    const InsideDialog seen = Launch(launcher.item, launcher.step);
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.published, own);
    // Drops() is true if a single widget accepts them; here it only shows that dropping was not
    // turned off everywhere.
    EXPECT_TRUE(seen.drops);
    EXPECT_FALSE(seen.pointer_timer);
    const Qt::CursorShape expected =
        std::string(launcher.item) == "MenuTeclasRapidas" ? Qt::WaitCursor : Qt::ArrowCursor;
    // The keyboard settings are the exception: their step sees the wait cursor, all the others the
    // arrow.
    EXPECT_EQ(seen.page_pointer, expected);
    EXPECT_EQ(GetActiveWindowHandle(), own);
  }
}

TEST_F(DialogLaunchersTest, NewVersionNoticeOpensTheDownloadPageAndClosesOnlyOnYes) {
  // Records the addresses that would be opened, so that no browser starts.
  platform::ScopedWebPageRecorder pages_opened;
  // The new-version reminder shows and enables the item.
  window->Item("mnuNewVersion")->setEnabled(true);
  {
    // This answerer lives in a block of its own, so that it is gone before the one that says Yes
    // takes over.
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    window->Item("mnuNewVersion")->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, LanguageCatalogue().GetString("NEW_FOLIVANT_VERSION_TITLE"));
    EXPECT_EQ(boxes.shown()[0].text, LanguageCatalogue().GetString("NEW_FOLIVANT_VERSION_CLOSEDOWN"));
    EXPECT_EQ(boxes.shown()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_TRUE(pages_opened.opened().empty());
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_NE(NewVersionDownloadAddress(1), NewVersionDownloadAddress(0));
  EXPECT_EQ(NewVersionDownloadAddress(0).rfind("https://", 0), 0u);
  ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
  window->Item("mnuNewVersion")->trigger();
  // Gives the closing of the window a turn of the event loop before its visibility is checked.
  QApplication::processEvents();
  // Comparing the whole list also shows that the page was opened once and that the earlier No
  // added nothing.
  EXPECT_EQ(pages_opened.opened(), std::vector<std::string>{NewVersionDownloadAddress(0)});
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace folivant
