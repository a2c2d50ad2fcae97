// OpenViewingSession: what a new document resets, the fit mode and colour
// improvement it starts with, the commands it enables, the start page it
// shows, and the pointer and window it leaves behind on every way out.
#include <gtest/gtest.h>

#include <stdexcept>

#include "imaging/page_viewer.h"
#include "tests/imaging/viewer_fakes.h"

namespace folivant {
namespace {

using namespace folivant::testing;

// Opens viewing sessions against a fake window and fake services, then reads what the session left
// in them. A test first puts in place what the configuration or a previous document would leave,
// calls OpenViewingSession with a start page and the skipPreload flag, and compares menu checks,
// toolbar buttons, held pages and counted calls. The table tests run their cases on one fixture,
// so state carries over from case to case and a loop has to set again whatever its next case
// depends on.
class ViewingSessionTest : public ::testing::Test, public ViewerSetup {};

TEST_F(ViewingSessionTest, FitMode) {
  struct Case {
    // Decides whether an earlier check counts: with MenuVista100 checked beforehand, true keeps it
    // although the line says "0", while false lets line "1" replace it with menuVerAmbos.
    const char* name;
    bool shown_before;
    int kind;
    const char* fit_line;
    const char* checked_before;  // null: none
    const char* checked_after;   // null: none
    // A mode that was already chosen gets no button: the loop empties button_active, and the
    // session is expected not to fill it when it leaves the mode alone.
    const char* active_button;   // null: none
  } cases[] = {
      {"a chosen fit mode stays", true, kDocumentContainer, "0", "MenuVista100", "MenuVista100", nullptr},
      {"none checked: line 68 decides", true, kDocumentContainer, "0", nullptr, "MenuVerAncho", "cmdAjustar"},
      {"first document: line 68 decides", false, kDocumentContainer, "1", "MenuVista100", "menuVerAmbos",
       "cmdAjustarAmbos"},
      {"fit height has no button", true, kDocumentPdf, "2", nullptr, "MenuVerAlto", nullptr},
      {"100 %", true, kDocumentContainer, "3", nullptr, "MenuVista100", "cmd100"},
      {"another value: nothing checked", true, kDocumentContainer, "4", nullptr, nullptr, nullptr},
      {"loose pictures: whole page whatever the line", false, kDocumentImages, "0", "MenuVerAncho", "menuVerAmbos",
       "cmdAjustarAmbos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The session sets this flag itself, so it must be written again for each case.
    viewer_globals.DocumentShownBefore = c.shown_before;
    document_kind = c.kind;
    config.ConfigLines[CfgFitMode] = c.fit_line;
    // Without this the mode checked by one case would count as the reader's choice in the next:
    // the second case needs nothing checked, but the first ends with MenuVista100 checked.
    window.checked.clear();
    window.button_active.clear();
    if (c.checked_before) window.SetItemChecked(c.checked_before, true);
    Viewer().OpenViewingSession(1, false);
    // Going through the four items also proves that no second mode stays checked. The null test
    // comes first because a std::string must not be built from a null pointer.
    for (const char* item : {"MenuVerAncho", "menuVerAmbos", "MenuVista100", "MenuVerAlto"}) {
      EXPECT_EQ(window.ItemChecked(item), c.checked_after && std::string(c.checked_after) == item) << item;
    }
    for (const char* button : {"cmdAjustar", "cmdAjustarAmbos", "cmd100"}) {
      EXPECT_EQ(window.Active(button), c.active_button && std::string(c.active_button) == button) << button;
    }
  }
}

// The session decides the marks when both configuration lines are "1"; with either one at "0" even
// a .rar keeps them.
TEST_F(ViewingSessionTest, ColourImprovementForComicContainersOnly) {
  struct Case {
    const char* name;
    const char* only_comics;
    const char* improvement;
    int kind;
    const char* tag;
    int ticked;  // -1: left as it was
  } cases[] = {
      {"cbr", "1", "1", kDocumentContainer, "/b/Book.CBR", 1},
      {"cb7", "1", "1", kDocumentContainer, "/b/book.cb7", 1},
      {"cba", "1", "1", kDocumentContainer, "/b/book.cba", 1},
      {"cbz", "1", "1", kDocumentContainer, "/b/book.cbz", 1},
      {"rar", "1", "1", kDocumentContainer, "/b/book.rar", 0},
      {"loose pictures in a folder named .cbz", "1", "1", kDocumentImages, "/b/x.cbz", 0},
      {"pdf", "1", "1", kDocumentPdf, "/b/book.cbz", 0},
      {"improvement off", "1", "0", kDocumentContainer, "/b/book.rar", -1},
      {"not only comics", "0", "1", kDocumentContainer, "/b/book.rar", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.ConfigLines[CfgImproveOnlyComics] = c.only_comics;
    config.ConfigLines[CfgColourImprovement] = c.improvement;
    document_kind = c.kind;
    // The extension is matched without regard to case, as "/b/Book.CBR" shows, and counts for
    // containers alone: a .cbz ending gives 0 for loose pictures and for a PDF.
    pages.tag = c.tag;
    vanished.clear();
    // Both marks start on, so a 0 case proves that the session clears them and a -1 case that it
    // leaves them.
    window.SetItemChecked("mnuNormColor", true);
    window.button_active["cmdFilter"] = true;
    Viewer().OpenViewingSession(1, false);
    const bool expected = c.ticked == -1 ? true : c.ticked == 1;
    EXPECT_EQ(window.ItemChecked("mnuNormColor"), expected);
    EXPECT_EQ(window.Active("cmdFilter"), expected);
  }
}

TEST_F(ViewingSessionTest, StartPageOutsideTheDocumentShowsPageOne) {
  // The values lie around both ends of a ten-page document: 10 is still shown, 11 falls back to
  // page 1.
  for (int start : {0, -3, 11, 10, 4}) {
    SCOPED_TRACE(start);
    Viewer().OpenViewingSession(start, false);
    EXPECT_EQ(current_page, start >= 1 && start <= 10 ? start : 1);
    // The fallback is not passed on: for 11 the viewer shows page 1 while the recorded start is
    // 11. The list grows with every round, hence back().
    EXPECT_EQ(extraction_starts.back(), std::make_pair(start, pages.tag)) << "the child gets the page asked for";
  }
}

TEST_F(ViewingSessionTest, ResetsThePreviousDocument) {
  globals.PresentationActive = true;
  // Entries 2 and 9999 start away from 7, so the count below, which must equal the array's size,
  // holds only if the session rewrites them too.
  globals.PageTimes[1] = 7;
  globals.PageTimes[2] = 3;
  globals.PageTimes[9999] = 1;
  viewer_globals.ReadStateStored = true;
  viewer_globals.SavedVerticalScrollRatio = 0.5;
  viewer_globals.KnownSpreadPages["page4.png"] = 1;
  folders.PdfPageFolder = "/tmp/pdfpages/";
  // Fills the store with pages around 8, which the check on Held() later expects to be gone.
  ASSERT_TRUE(Viewer().GoToPage(8));
  window.SetItemChecked("menuAutoShow", true);
  window.SetItemChecked("menuDoublePage", true);
  viewer_globals.OpeningNeighbourContainer = true;
  window.layout_busy = true;

  Viewer().OpenViewingSession(1, false);
  EXPECT_FALSE(window.layout_busy) << "a layout left busy does not refuse the new document's";
  EXPECT_FALSE(globals.PresentationActive);
  EXPECT_EQ(std::count(globals.PageTimes.begin(), globals.PageTimes.end(), 7.0),
            static_cast<long>(globals.PageTimes.size()));
  EXPECT_FALSE(viewer_globals.ReadStateStored);
  EXPECT_TRUE(viewer_globals.KnownSpreadPages.empty());
  EXPECT_EQ(deleted_folders, (std::vector<std::string>{"/tmp/pdfpages/"}));
  EXPECT_FALSE(window.ItemChecked("menuAutoShow")) << "the slide show stopped";
  EXPECT_EQ(detections, (std::vector<std::pair<int, int>>{{700, 1}}));
  // Page 8 and its neighbours went with the old document.
  EXPECT_EQ(Held(), (std::vector<int>{1, 2, 3}));
  // Page 1 stands alone, with no second page, although menuDoublePage was checked.
  EXPECT_EQ(std::make_pair(current_page, second_page), std::make_pair(1, -1));
}

TEST_F(ViewingSessionTest, CommandsFollowTheKindOfDocument) {
  struct Case {
    int kind;
    bool bookmark, neighbours, picture_files;
  } cases[] = {
      {kDocumentImages, false, false, true},
      {kDocumentContainer, true, true, false},
      {kDocumentPdf, true, false, false},
  };
  // One window serves the three kinds, so a command must also be switched off again: the container
  // enables mnuNextCBFile and the PDF after it has to disable it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    document_kind = c.kind;
    Viewer().OpenViewingSession(1, false);
    EXPECT_EQ(window.Enabled("menuBookMark"), c.bookmark);
    EXPECT_EQ(window.Enabled("mnuNextCBFile"), c.neighbours);
    EXPECT_EQ(window.Enabled("mnuPopUpPrevCb"), c.neighbours);
    EXPECT_EQ(window.Enabled("menuListFPAddImage"), c.picture_files);
    EXPECT_EQ(window.Enabled("menuListFPBorrarDelDisco"), c.picture_files);
    EXPECT_TRUE(window.Enabled("MenuSiguiente"));
    EXPECT_TRUE(window.Enabled("mnuPreviews"));
  }
}

TEST_F(ViewingSessionTest, FirstDocumentOfTheRun) {
  viewer_globals.DocumentShownBefore = false;
  window.SetItemChecked("mnuInitFullScreen", true);
  window.SetItemChecked("menuVerLista", true);
  window.pointer = MousePointer::Arrow;
  Viewer().OpenViewingSession(2, true);
  EXPECT_TRUE(viewer_globals.DocumentShownBefore);
  EXPECT_EQ(window.Count("menuFullScreen_Click"), 1);
  EXPECT_EQ(window.Count("FP_Mostrar"), 0) << "no side panel in full screen";
  EXPECT_EQ(window.Count("SizeControlBar"), 1);
  EXPECT_EQ(window.Count("PauseWithEvents"), 1);
  EXPECT_EQ(window.Count("MeterfrmControles"), 1);
  EXPECT_EQ(window.pointer, MousePointer::Arrow);
  EXPECT_EQ(Held(), (std::vector<int>{2})) << "skipPreload reaches GoToPage";

  // The next document: no full screen again, the toolbar save button.
  window.calls.clear();
  window.full_screen = false;
  // mnuInitFullScreen was checked at the start, but DocumentShownBefore is now true, so full
  // screen is not entered; outside full screen the side panel comes back.
  Viewer().OpenViewingSession(1, false);
  EXPECT_EQ(window.Count("menuFullScreen_Click"), 0);
  EXPECT_EQ(window.Count("FP_Mostrar"), 1);
  EXPECT_EQ(window.Count("UpdateToolbarSaveButton"), 1);
  EXPECT_EQ(window.Count("PauseWithEvents"), 0);
}

// The pointer comes back whatever stops the session, and a window that
// closes during the pause is left alone.
TEST_F(ViewingSessionTest, EveryWayOutPutsThePointerBack) {
  window.pointer = MousePointer::Arrow;
  extra_services = [](ViewerServices& services) {
    services.start_background_extraction = [](int, const std::string&) { throw std::runtime_error("no child"); };
  };
  // The exception must reach the caller, so the pointer has to be restored while the stack
  // unwinds.
  EXPECT_THROW(Viewer().OpenViewingSession(1, false), std::runtime_error);
  EXPECT_EQ(window.pointer, MousePointer::Arrow);
}

TEST_F(ViewingSessionTest, WindowClosingDuringThePauseEndsTheSession) {
  // The pause belongs to the first document of a run; with true here the hook below would never be
  // called.
  viewer_globals.DocumentShownBefore = false;
  // Saved print settings would normally lead to ResetPrintSettings, so a count of 0 shows that the
  // session stopped before that step.
  viewer_globals.PrintSettingsSaved = true;
  window.on_pause = [&] { window.closed = true; };
  Viewer().OpenViewingSession(1, false);
  EXPECT_EQ(window.Count("MeterfrmControles"), 0);
  EXPECT_EQ(window.Count("ResetPrintSettings"), 0);
}

TEST_F(ViewingSessionTest, PrintSettingsAreForgotten) {
  viewer_globals.PrintSettingsSaved = true;
  Viewer().OpenViewingSession(1, false);
  EXPECT_EQ(window.Count("ResetPrintSettings"), 1);
}

}  // namespace
}  // namespace folivant
