// Closing the main window: the state lines, the document to resume, the
// counters merged with the file, the immediate write and the clean-up of
// this run's temporary files.
#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/work_folders.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/run_state.h"
#include "mainwindow/window_geometry.h"
#include "platform/clock.h"
#include "settings/resources_window.h"
#include "tests/mainwindow/main_window_harness.h"

namespace folivant {
namespace {

using testing::MainWindowHarness;

// Page numbers, document kind and PDF path are globals that the close reads, so each test starts
// and ends with nothing open; SecondPage -1 stands for no second page. There is no harness member
// because several tests build a new one for each case.
class MainWindowUnloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageCatalogue().SetLanguageSelected(0);
    DocumentKind = kDocumentNone;
    CurrentPage = 0;
    SecondPage = -1;
    OpenPdfPath.clear();
  }
  void TearDown() override {
    DocumentKind = kDocumentNone;
    CurrentPage = 0;
    SecondPage = -1;
    OpenPdfPath.clear();
  }
};

// Values the window would not arrive at by itself, so finding them in the file afterwards proves
// that the lines were left alone.
constexpr const char* kStoredGeometry[] = {"1", "111", "222", "9999", "7777"};
// Same order as kStoredGeometry, because the two arrays are walked with one index.
constexpr int kGeometryLines[] = {CfgWindowMaximised, CfgWindowLeft, CfgWindowTop, CfgWindowWidth,
                                  CfgWindowHeight};

// Gives a window that is not maximised, with its position and size in twips. The tests either
// replace these values or check that they survive.
void WriteStoredGeometry(MainWindowHarness& harness) {
  harness.WriteConfiguration({}, {{CfgWindowMaximised, "0"},
                                  {CfgWindowLeft, "1500"},
                                  {CfgWindowTop, "1200"},
                                  {CfgWindowWidth, "12000"},
                                  {CfgWindowHeight, "9000"}});
}

TEST_F(MainWindowUnloadTest, ClosingANormalWindowStoresItsGeometry) {
  MainWindowHarness harness;
  WriteStoredGeometry(harness);
  frmMain& window = harness.Open();
  window.show();
  // The geometry is changed only once the window is really on screen, since a hidden window stores
  // none.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setGeometry(200, 150, 700, 500);
  const double tpx = TwipsPerPixelX();
  const double tpy = TwipsPerPixelY();
  window.close();
  const ConfigLineArray file = harness.FileLines();
  EXPECT_EQ(file[CfgWindowMaximised], "0");
  // Position is compared with what the window reports, not with 200 and 150: setGeometry places
  // the area inside the frame, while x() and y() include the frame. Width and height leave the
  // frame out, so 700 and 500 can be used directly.
  EXPECT_EQ(file[CfgWindowLeft], std::to_string(TwipsFromPixels(window.x(), tpx)));
  EXPECT_EQ(file[CfgWindowTop], std::to_string(TwipsFromPixels(window.y(), tpy)));
  EXPECT_EQ(file[CfgWindowWidth], std::to_string(TwipsFromPixels(700, tpx)));
  EXPECT_EQ(file[CfgWindowHeight], std::to_string(TwipsFromPixels(500, tpy)));
  EXPECT_TRUE(window.IsUnloaded());
}

// Every layout stores the geometry: a line is marked only when its text
// changes, so an unchanged window leaves nothing for the writer.
TEST_F(MainWindowUnloadTest, ALayoutMarksOnlyTheGeometryLinesThatChanged) {
  MainWindowHarness harness;
  WriteStoredGeometry(harness);
  frmMain& window = harness.Open();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setGeometry(200, 150, 700, 500);
  // Lets the pending move and resize events arrive first, so that the geometry has settled before
  // the marks are cleared.
  QCoreApplication::processEvents();
  window.Form_Resize();
  // From here on a mark can only come from the calls below, not from opening or placing the
  // window.
  harness.store.ClearChangeMarks();

  // A second layout at the same size produces the same texts, so it must mark nothing.
  window.Form_Resize();
  EXPECT_FALSE(harness.store.ConfigDirty);
  for (int line : kGeometryLines) EXPECT_FALSE(harness.store.ConfigLineChanged[line]) << line;

  // Only the width differs, 720 instead of 700, so exactly one of the five lines may be marked.
  window.resize(720, 500);
  QCoreApplication::processEvents();
  window.Form_Resize();
  EXPECT_TRUE(harness.store.ConfigDirty);
  EXPECT_TRUE(harness.store.ConfigLineChanged[CfgWindowWidth]);
  EXPECT_EQ(harness.store.ConfigLines[CfgWindowWidth], std::to_string(TwipsFromPixels(720, TwipsPerPixelX())));
  for (int line : {CfgWindowMaximised, CfgWindowLeft, CfgWindowTop, CfgWindowHeight})
    EXPECT_FALSE(harness.store.ConfigLineChanged[line]) << line;
}

TEST_F(MainWindowUnloadTest, NoGeometryWhileFullScreenSwitchingOrMinimised) {
  enum class State { FullScreen, Switching, Minimised, Hidden };
  for (State state : {State::FullScreen, State::Switching, State::Minimised, State::Hidden}) {
    SCOPED_TRACE(static_cast<int>(state));
    MainWindowHarness harness;
    harness.WriteConfiguration({}, {{CfgWindowMaximised, kStoredGeometry[0]},
                                    {CfgWindowLeft, kStoredGeometry[1]},
                                    {CfgWindowTop, kStoredGeometry[2]},
                                    {CfgWindowWidth, kStoredGeometry[3]},
                                    {CfgWindowHeight, kStoredGeometry[4]}});
    frmMain& window = harness.Open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The stored state is "maximised", so the window is brought back to normal first. That way the
    // state set next is the only reason for not storing the geometry.
    window.showNormal();
    // Only the flag is set and the window itself stays normal, which shows that the close goes by
    // the flag and not by the size on screen.
    if (state == State::FullScreen) window.m_bFullScreen = true;
    if (state == State::Switching) window.m_bPasandoAFullScreen = true;
    if (state == State::Minimised) window.showMinimized();
    if (state == State::Hidden) window.hide();
    // The unload is called directly, so the minimised or hidden window is not changed by a close
    // before its state is looked at.
    window.Form_Unload();
    const ConfigLineArray file = harness.FileLines();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(file[kGeometryLines[i]], kStoredGeometry[i]);
  }
}

TEST_F(MainWindowUnloadTest, AMaximisedWindowStoresOnlyThatFact) {
  MainWindowHarness harness;
  WriteStoredGeometry(harness);
  frmMain& window = harness.Open();
  window.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.isMaximized());
  window.close();
  const ConfigLineArray file = harness.FileLines();
  // Only this line changes. The four others keep the normal rectangle, because the size of a
  // maximised window would overwrite the one to return to.
  EXPECT_EQ(file[CfgWindowMaximised], "1");
  EXPECT_EQ(file[CfgWindowLeft], "1500");
  EXPECT_EQ(file[CfgWindowTop], "1200");
  EXPECT_EQ(file[CfgWindowWidth], "12000");
  EXPECT_EQ(file[CfgWindowHeight], "9000");
}

TEST_F(MainWindowUnloadTest, TheDocumentToResume) {
  // A document is kept for resuming only while pages remain. Page 3 of 10 is stored, but page 10
  // of 10 empties both lines, and so does the pair 9 and 10, whose second page is the last. Loose
  // pictures empty them as well. With nothing open, the earlier lines stay if pages are still
  // listed and are emptied if the list is empty.
  struct Case {
    const char* what;
    int kind;
    int pages;
    int current;
    int second;
    const char* path;
    const char* page;
  } cases[] = {
      {"container in the middle", kDocumentContainer, 10, 3, -1, "/comics/Saga 1.cbz", "3"},
      {"container at its last page", kDocumentContainer, 10, 10, -1, "", ""},
      {"last pair in double page", kDocumentContainer, 10, 9, 10, "", ""},
      {"PDF in the middle", kDocumentPdf, 5, 2, -1, "/docs/manual.pdf", "2"},
      {"loose pictures", kDocumentImages, 5, 2, -1, "", ""},
      {"nothing open, pages listed", kDocumentNone, 5, 2, -1, "/earlier.cbz", "7"},
      {"nothing open, nothing listed", kDocumentNone, 0, 0, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindowHarness harness;
    // An earlier document is in the file from the start, so the three results can be told apart:
    // replaced, emptied or kept.
    harness.WriteConfiguration({{CfgLastDocumentPath, "/earlier.cbz"}, {CfgLastDocumentPage, "7"}});
    frmResources resources(harness.store);
    harness.resources = &resources;
    frmMain& window = harness.Open();
    ListBox& pages = resources.ListFilesToLoad();
    // For a PDF the tag holds a folder of page pictures, yet the expected path is the PDF itself,
    // so that path has to come from OpenPdfPath.
    pages.SetTag(c.kind == kDocumentContainer ? "/comics/Saga 1.cbz" : "/docs/page-images/");
    for (int i = 1; i <= c.pages; ++i) pages.AddItem("page" + std::to_string(i) + ".jpg");
    // Set in every case, so the cases that are not PDFs also show that this path is not used for
    // them.
    OpenPdfPath = "/docs/manual.pdf";
    DocumentKind = c.kind;
    CurrentPage = c.current;
    SecondPage = c.second;
    window.Form_Unload();
    const ConfigLineArray file = harness.FileLines();
    EXPECT_EQ(file[CfgLastDocumentPath], c.path);
    EXPECT_EQ(file[CfgLastDocumentPage], c.page);
  }
}

TEST_F(MainWindowUnloadTest, CountersAreAddedToTheFilesValues) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgMinutesUsed, "50"}, {CfgCountContainersOpened, "4"},
                              {CfgCountImagesPrinted, "2"}});
  frmMain& window = harness.Open();
  // Another instance raised the counters in the file meanwhile.
  ConfigLineArray file = harness.FileLines();
  file[CfgCountContainersOpened] = "40";
  ASSERT_TRUE(WriteConfigLines(harness.settings, file));
  // The sum starts from the file and not from the store: 40 + 3 gives 43, where the value in
  // memory would have given 1003.
  harness.store.ConfigLines[CfgCountContainersOpened] = "1000";  // memory plays no part
  platform::FakeClock clock;
  clock.SetNow(std::chrono::system_clock::time_point(std::chrono::hours(500000)));
  // The override has to be in place before the unload, which works out the minutes of this run
  // from the clock. It is declared after the clock and so ends before it.
  platform::ScopedClockOverride use_clock(&clock);
  // Twelve minutes of running on top of the stored 50 give the 62 expected below.
  harness.usage.RunStartTime = clock.Now() - std::chrono::minutes(12);
  harness.usage.RunContainersOpened = 3;
  harness.usage.RunImagesPrinted = 5;
  harness.usage.RunImagesExtracted = 9;
  window.Form_Unload();
  file = harness.FileLines();
  EXPECT_EQ(file[CfgMinutesUsed], "62");
  EXPECT_EQ(file[CfgCountContainersOpened], "43");
  EXPECT_EQ(file[CfgCountImagesPrinted], "7");
  // No starting value was written for this counter, so the result is this run's 9 alone.
  EXPECT_EQ(file[CfgCountImagesExtracted], "9");
  // The whole list is compared, so a missing, extra or reordered call fails the test. The
  // remembered page is saved before the hooks are removed, and EndProgram comes last.
  EXPECT_EQ(harness.services.calls,
            (std::vector<std::string>{"HookWindows", "PublishHandoff", "SaveRememberedPage",
                                      "UpdateAutomaticRating", "UnhookWindows",
                                      "WithdrawHandoffIfOurs", "StopBackgroundExtraction",
                                      "EndProgram"}));
}

TEST_F(MainWindowUnloadTest, AnUnreadableFileLeavesTheCountersAlone) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgCountContainersOpened, "4"}});
  frmMain& window = harness.Open();
  harness.usage.RunContainersOpened = 3;
  // With the file gone there is no value to add this run's count to, so the merge is skipped, not
  // started from zero.
  std::filesystem::remove(harness.path);
  window.Form_Unload();
  // The writer wrote the whole store: this run's count is not in it.
  const ConfigLineArray file = harness.FileLines();
  // The 4 comes from the store as it was read at the start; a merge would have written 7.
  EXPECT_EQ(file[CfgCountContainersOpened], "4");
  EXPECT_EQ(file[CfgLastDocumentPath], "");
}

// The writer's first tick after start only sets its pace; a window closed
// right after it started must still write everything.
TEST_F(MainWindowUnloadTest, ClosingAtOnceAfterTheStartStillWrites) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgCountFoldersOpened, "1"}});
  frmMain& window = harness.Open();
  window.show();
  // Makes sure the writer is still at its starting interval, so the close below really happens
  // before its first tick.
  ASSERT_EQ(harness.writer->tmrReWriteCfg().interval(), 400);
  // One line changes through the merge (1 + 2 = 3) and one through an ordinary change in the
  // store. Both must reach the file in the same write.
  harness.usage.RunFoldersOpened = 2;
  harness.store.ChangeLine(CfgShowPageList, "0");
  window.close();
  const ConfigLineArray file = harness.FileLines();
  EXPECT_EQ(file[CfgCountFoldersOpened], "3");
  EXPECT_EQ(file[CfgShowPageList], "0");
  // The mark is gone only if the pending changes were written during the close.
  EXPECT_FALSE(harness.store.ConfigDirty);
}

TEST_F(MainWindowUnloadTest, TemporaryFilesGoOnlyFromTheOwnWorkFolder) {
  const std::string root = GetTempFolder();
  // With an empty root the folder names below would be relative to the current folder, so the test
  // stops here.
  ASSERT_FALSE(root.empty());
  // The process number keeps test runs going on at the same time out of each other's folders.
  const std::string work = root + "FLunloadtest" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(work);
  // Two shapes of temporary name, with and without an extension after the marker, and two files
  // known by their fixed names.
  for (const char* name : {"p1.fltmp.jpg", "x.fltmp.", "ConfigPresentation.txt", "FileInfo.txt"}) {
    testing::WriteBytes(work + name, "x");
  }
  testing::WriteBytes(work + "keep.jpg", "x");
  const std::string pdf = root + "FLPDFunloadtest" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(pdf);
  testing::WriteBytes(pdf + "page1.png", "x");
  // A folder outside the private root is never cleaned.
  testing::TempDir outside;
  // The file has a temporary's name and its folder is set as the 7z work folder below. Only its
  // place outside the private root protects it.
  testing::WriteBytes(outside.File("a.fltmp.jpg"), "x");

  MainWindowHarness harness;
  harness.WriteConfiguration({});
  harness.folders.RunWorkFolder = work;
  harness.folders.PdfPageFolder = pdf;
  harness.folders.SevenZipWorkFolder = outside.path() + "/";
  harness.Open().Form_Unload();
  EXPECT_FALSE(testing::Exists(work + "p1.fltmp.jpg"));
  EXPECT_FALSE(testing::Exists(work + "x.fltmp."));
  EXPECT_FALSE(testing::Exists(work + "ConfigPresentation.txt"));
  EXPECT_FALSE(testing::Exists(work + "FileInfo.txt"));
  EXPECT_TRUE(testing::Exists(work + "keep.jpg"));  // so the folder stays
  // The folder of PDF pages goes as a whole, with page1.png in it, although that name has no
  // temporary marker.
  EXPECT_FALSE(testing::Exists(pdf));
  EXPECT_TRUE(testing::Exists(outside.File("a.fltmp.jpg")));
  std::filesystem::remove_all(work);

  // Without a work folder nothing is deleted, the current folder included.
  testing::TempDir current;
  // An empty folder name put before a file name leaves a path relative to the current folder.
  // These files would be the ones lost if the clean-up did not stop at an empty name.
  testing::WriteBytes(current.File("b.fltmp.jpg"), "x");
  testing::WriteBytes(current.File("FileInfo.txt"), "x");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(current.path());
  MainWindowHarness empty;
  empty.WriteConfiguration({});
  empty.Open().Form_Unload();
  // The old folder is restored before the checks, so a failure cannot leave the process in a
  // folder that is removed when the test ends.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(testing::Exists(current.File("b.fltmp.jpg")));
  EXPECT_TRUE(testing::Exists(current.File("FileInfo.txt")));
}

// A link named like a temporary is one of ours left behind: it goes as a
// link whatever it leads to, and what it leads to stays.
TEST_F(MainWindowUnloadTest, ALinkNamedLikeATemporaryGoesButNotItsTarget) {
  const std::string root = GetTempFolder();
  ASSERT_FALSE(root.empty());
  const std::string work = root + "FLunloadlinks" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(work);
  testing::TempDir outside;
  testing::WriteBytes(outside.File("keep.jpg"), "keep");
  // One link leads to a folder and one to a file, since deleting through the first could empty the
  // folder behind it.
  std::filesystem::create_directory_symlink(outside.path(), work + "folder.fltmp.");
  std::filesystem::create_symlink(outside.File("keep.jpg"), work + "file.fltmp.jpg");

  MainWindowHarness harness;
  harness.WriteConfiguration({});
  harness.folders.RunWorkFolder = work;
  harness.Open().Form_Unload();
  // is_symlink looks at the link itself. A check that follows links would answer for the target,
  // which is meant to stay.
  EXPECT_FALSE(std::filesystem::is_symlink(work + "folder.fltmp."));
  EXPECT_FALSE(std::filesystem::is_symlink(work + "file.fltmp.jpg"));
  EXPECT_TRUE(testing::Exists(outside.File("keep.jpg")));
  std::filesystem::remove_all(work);
}

// The PDF's pictures and an unpacked 7z container may be many thousands of
// files: the close takes their folders away at once and leaves their
// deletion to background work, which never follows a link out of them.
TEST_F(MainWindowUnloadTest, LargeWorkFoldersAreTakenAwayAtOnceAndDeletedInTheBackground) {
  const std::string root = GetTempFolder();
  ASSERT_FALSE(root.empty());
  const std::string tag = "unloadbg" + std::to_string(::getpid());
  const std::string pdf = root + "FLPDF" + tag + "/";
  const std::string sevenz = root + "FL7Z" + tag + "/";
  testing::TempDir outside;
  testing::WriteBytes(outside.File("keep.jpg"), "keep");
  for (const std::string& folder : {pdf, sevenz}) {
    // Creates the work folder and its subfolder in one call; the subfolder shows later that the
    // deletion goes below the top level.
    std::filesystem::create_directories(folder + "sub");
    for (int i = 0; i < 50; ++i) testing::WriteBytes(folder + "page" + std::to_string(i) + ".png", "x");
    testing::WriteBytes(folder + "sub/deep.png", "x");
    // A deletion that followed this link would take keep.jpg with it, which the last check would
    // notice.
    std::filesystem::create_directory_symlink(outside.path(), folder + "outside");
  }
  // Lists the folders in the private root whose names mark them as waiting for deletion.
  const auto discarded = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("FLGONE_")) names.push_back(root + name);
    }
    return names;
  };
  // Folders left by other runs may already be there, so only names that appear after this point
  // are counted.
  const std::vector<std::string> before = discarded();

  std::vector<std::function<void()>> held;
  // Background work is collected instead of run, which lets the test look at the moment between
  // taking a folder away and deleting it. The list is declared first because the callback refers
  // to it.
  ScopedBackgroundRemoval hold([&](std::function<void()> work) { held.push_back(std::move(work)); });
  MainWindowHarness harness;
  harness.WriteConfiguration({});
  harness.folders.PdfPageFolder = pdf;
  harness.folders.SevenZipWorkFolder = sevenz;
  harness.Open().Form_Unload();

  // The old paths are gone although no held work has run yet, so the close itself did not wait for
  // any deletion.
  EXPECT_FALSE(testing::Exists(pdf));
  EXPECT_FALSE(testing::Exists(sevenz));
  std::vector<std::string> moved;
  for (const std::string& name : discarded()) {
    if (std::find(before.begin(), before.end(), name) == before.end()) moved.push_back(name);
  }
  // One renamed folder and one piece of work for each of the two work folders.
  ASSERT_EQ(moved.size(), 2u);
  ASSERT_EQ(held.size(), 2u);
  // The deepest file is still there under the new name: the folder was moved whole and nothing in
  // it has been deleted so far.
  for (const std::string& folder : moved) EXPECT_TRUE(testing::Exists(folder + "/sub/deep.png")) << folder;

  // Now the deletion is done by hand, on this thread, so the checks after it need no waiting.
  for (const auto& work : held) work();
  for (const std::string& folder : moved) EXPECT_FALSE(testing::Exists(folder)) << folder;
  EXPECT_EQ(testing::ReadBytes(outside.File("keep.jpg")), "keep");
}

// One run of the program's window in its own process: started by the test
// below with the folder of a configuration file, it runs for ten minutes of
// the (faked) clock, opens three containers and closes.
TEST(MainWindowUnloadChild, DISABLED_OneRun) {
  // The DISABLED_ prefix keeps this out of ordinary runs, where the variable would not be set and
  // the check below would fail.
  const QByteArray folder = qgetenv("FOLIVANT_TEST_CONFIG_FOLDER");
  ASSERT_FALSE(folder.isEmpty());
  LanguageCatalogue().SetLanguageSelected(0);
  MainWindowHarness harness(folder.toStdString());
  // The configuration is read and not written here, because the file already holds what the
  // parent, or the run before, left in it.
  ASSERT_TRUE(ReadConfigLines(harness.settings, harness.store.ConfigLines));
  platform::FakeClock clock;
  clock.SetNow(std::chrono::system_clock::time_point(std::chrono::hours(500000)));
  platform::ScopedClockOverride use_clock(&clock);
  // This run adds ten minutes and three containers, the amounts the parent's sums rely on.
  harness.usage.RunStartTime = clock.Now() - std::chrono::minutes(10);
  harness.usage.RunContainersOpened = 3;
  frmMain& window = harness.Open();
  window.show();
  window.close();
  ASSERT_TRUE(window.IsUnloaded());
}

TEST_F(MainWindowUnloadTest, TwoProcessesClosedOneAfterTheOtherLeaveSummedCounters) {
  MainWindowHarness harness;
  harness.WriteConfiguration({{CfgMinutesUsed, "100"}, {CfgCountContainersOpened, "5"}});
  for (int run = 0; run < 2; ++run) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FOLIVANT_TEST_CONFIG_FOLDER", QString::fromStdString(harness.dir.path()));
    // The child opens a real window, so it gets Qt's offscreen platform and needs no display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    // The test program starts itself again, with a filter that picks the child alone and the flag
    // that allows a disabled test to run.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=MainWindowUnloadChild.DISABLED_OneRun"});
    // Waiting here keeps the runs one after the other, so the second reads what the first has
    // written.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  }
  const ConfigLineArray file = harness.FileLines();
  // 100 + 10 + 10 minutes and 5 + 3 + 3 containers. If the second run ignored what the first had
  // written, the file would end with 110 and 8.
  EXPECT_EQ(file[CfgMinutesUsed], "120");
  EXPECT_EQ(file[CfgCountContainersOpened], "11");
}

}  // namespace
}  // namespace folivant
