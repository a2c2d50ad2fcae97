// Loose pictures through the opening engine: folders read as one book,
// single pictures queued from outside, bursts of pictures, the cap of the
// list and pictures added after the pages on screen. The queued-display
// timer is the recording window's: a test "fires" it by calling the
// engine's handler while the window says it is running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "containers/opening_engine.h"
#include "platform/message_box.h"
#include "tests/containers/opening_fakes.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::kOtherHandle;
using testing::kOwnHandle;
using testing::WriteBytes;
using Strings = std::vector<std::string>;

// The engine, its state, the page list and the recording window come from EngineFixture. The tests
// drive the engine's calls directly, then read the results from the page list, the shared state
// and the strings the window recorded. A picture handed in from outside takes two steps, HandIn
// and then FireTimer; a folder or a picture shown at once takes one.
class LoosePicturesTest : public testing::EngineFixture {
 protected:
  // A folder of empty picture files; returns its path.
  std::string PictureFolder(const std::string& name, const Strings& files) {
    const std::string folder = docs.File(name);
    std::filesystem::create_directories(folder);
    for (const std::string& file : files) {
      // A name may carry a sub-folder, as "sub/p3.jpg" does, so the parent is made first; for a
      // plain name it is the folder itself, which already exists.
      std::filesystem::create_directories(std::filesystem::path(folder + "/" + file).parent_path());
      WriteBytes(folder + "/" + file, "x");
    }
    return folder;
  }

  // A picture handed in by another launch.
  void HandIn(const std::string& path) {
    // A queued picture is not shown by this call. A test that wants the display has to call
    // FireTimer afterwards.
    engine->OpenDocument(path, /*from_this_window=*/false, /*bring_to_front=*/true, kPictureQueued, 1, false);
  }

  // The queued-display timer's tick.
  void FireTimer() {
    // A fatal assertion leaves this helper alone, not the test that called it: the handler is then
    // not run, and the test goes on to its own checks.
    ASSERT_TRUE(window.timer_running) << "the timer was not started";
    engine->timerVerImagEncoladas_Timer();
  }
};

TEST_F(LoosePicturesTest, FolderBecomesOneBook) {
  // The names are given out of order and include a text file, so that sorting and filtering both
  // show in the result. "p10.jpg" and "p2.jpg" tell number order from letter order, which would
  // put p10 before p2.
  const std::string folder = PictureFolder("book", {"p10.jpg", "p2.jpg", "p1.jpg", "notes.txt", "sub/p3.jpg"});
  SaveActiveWindowHandle(kOwnHandle);
  // A container is on view at page 3 before the folder opens, so the engine has an old document
  // whose page it must save.
  state.DocumentKind = kDocumentContainer;
  pages.tag = "old.cbz";
  state.CurrentPage = 3;

  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", /*recursive=*/true, false));
  // Digits compare as numbers, giving p1, p2, p10, and the sub-folder's p3 comes after the
  // folder's own pictures instead of between p2 and p10.
  EXPECT_EQ(pages.items, (Strings{folder + "/p1.jpg", folder + "/p2.jpg", folder + "/p10.jpg",
                                  folder + "/sub/p3.jpg"}));
  EXPECT_EQ(state.DocumentKind, kDocumentImages);
  EXPECT_EQ(state.store.ConfigLines[CfgLastOpenedFolder], folder);
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgLastOpenedFolder]);
  EXPECT_TRUE(state.store.ConfigDirty);
  EXPECT_EQ(state.usage.RunFoldersOpened, 1);
  // The whole call list is compared, so the order counts: the old container's page and rating are
  // saved while its tag and page 3 are still in place, then the session opens at page 1, and the
  // folder joins the recent list last.
  EXPECT_EQ(window.calls, (Strings{"SaveRememberedPage 2 old.cbz p3", "UpdateAutomaticRating 2 old.cbz p3",
                                   "OpenViewingSession 1", "AddRecent " + folder}));
  EXPECT_EQ(window.captions.front(), "<FRM1_TITLELOADING>") << "the scan shows that it loads";
  EXPECT_EQ(window.main_pointer, MousePointer::Default);
  EXPECT_EQ(GetActiveWindowHandle(), kOwnHandle);

  // Without sub-folders.
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", /*recursive=*/false, false));
  // Three are left of the four, as sub/p3.jpg drops out; notes.txt was not a page in either scan.
  EXPECT_EQ(pages.items.size(), 3u);
}

TEST_F(LoosePicturesTest, FolderStartsAtANamedPicture) {
  const std::string folder = PictureFolder("book", {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"});
  // The second argument names the picture to start at. p5.jpg is the fifth in sorted order, so the
  // session opens at page 5.
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, folder + "/p5.jpg", false, false));
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 5"});
  window.calls.clear();
  // p9.jpg is not in the folder. An unknown start picture is no failure: the folder still opens,
  // at page 1.
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, folder + "/p9.jpg", false, false));
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 1"});
}

TEST_F(LoosePicturesTest, FolderWithoutPicturesIsReportedUnlessAppended) {
  // The one picture lies in a sub-folder and the scans below are not recursive, so the folder
  // counts as having no pages.
  const std::string folder = PictureFolder("book", {"sub/s1.jpg", "readme.txt"});
  {
    ScopedMessageBoxAnswerer boxes;
    EXPECT_FALSE(engine->OpenFolderAsBook(folder, "", false, false));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "<ERROR>");
    EXPECT_EQ(boxes.shown()[0].text, "<FRMMSGBOX_NOPAGES>: " + folder);
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::None);
    // A failed open leaves no trace: the document kind, the recorded calls, the folder count and
    // the configuration stay as they were before it.
    EXPECT_EQ(state.DocumentKind, kDocumentNone);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(state.usage.RunFoldersOpened, 0);
    EXPECT_FALSE(state.store.ConfigDirty);
  }
  // Appending the same folder to pictures on view adds nothing, silently.
  state.DocumentKind = kDocumentImages;
  pages.items = {"/elsewhere/a.jpg"};
  ScopedMessageBoxAnswerer boxes;
  EXPECT_FALSE(engine->OpenFolderAsBook(folder, "", false, true));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(pages.items, Strings{"/elsewhere/a.jpg"});
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(LoosePicturesTest, AppendedFolderJoinsThePicturesOnView) {
  const std::string folder = PictureFolder("book", {"b.jpg"});
  state.DocumentKind = kDocumentImages;
  // Neither of these two files exists on disk; they stand in the list by path alone and out of
  // order. The expected a, b, c shows that the joined list is sorted as a whole, not just extended
  // by b.jpg, and that the paths already there are kept.
  pages.items = {folder + "/c.jpg", folder + "/a.jpg"};
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", false, true));
  EXPECT_EQ(pages.items, (Strings{folder + "/a.jpg", folder + "/b.jpg", folder + "/c.jpg"}));

  // Appending to a container's pages starts a new list.
  state.DocumentKind = kDocumentContainer;
  // Container pages are not loose pictures, so although the last argument asks to append, x/p1.jpg
  // goes and the list holds the folder's picture alone.
  pages.items = {"x/p1.jpg"};
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", false, true));
  EXPECT_EQ(pages.items, Strings{folder + "/b.jpg"});
}

TEST_F(LoosePicturesTest, FolderGivesAtMost9999Pages) {
  const std::string folder = docs.File("big");
  std::filesystem::create_directory(folder);
  // Two files more than the cap. The open still succeeds, and the surplus is left out.
  for (int i = 0; i < 10001; ++i) WriteBytes(folder + "/" + std::to_string(i) + ".jpg", "");
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", true, false));
  EXPECT_EQ(pages.items.size(), 9999u);
}

TEST_F(LoosePicturesTest, StopRequestDuringTheScanKeepsWhatWasCollected) {
  const std::string folder = PictureFolder("book", {"a.jpg", "sub1/b.jpg", "sub2/c.jpg"});
  // A stop request left from an earlier scan does not stop this one.
  state.pictures.FolderScanCancelled = true;
  // The request arrives the first time the scan yields. By then a.jpg has been collected and
  // neither sub-folder has, so one page remains, one yield is counted, and the open still returns
  // true.
  window.on_yield = [this] { state.pictures.FolderScanCancelled = true; };
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", true, false));
  EXPECT_EQ(pages.items, Strings{folder + "/a.jpg"});
  EXPECT_EQ(window.yields, 1);
}

TEST_F(LoosePicturesTest, SinglePictureFromOutsideOpensItsFolderAtIt) {
  const std::string folder = PictureFolder("pics", {"a.jpg", "b.jpg", "c.jpg"});
  // The flag is set by hand here; the timer's tick is expected to clear it once the picture is on
  // view.
  state.DocumentFromOtherInstance = true;
  HandIn(folder + "/b.jpg");

  // It waits for the timer; nothing is placed yet.
  EXPECT_EQ(state.pictures.QueuedImagePath, folder + "/b.jpg");
  EXPECT_TRUE(pages.items.empty());
  // The kind changes to pictures at once although the list is still empty, so between hand-in and
  // tick the two do not match.
  EXPECT_EQ(state.DocumentKind, kDocumentImages);
  EXPECT_TRUE(state.pictures.QueuedListRestarted);
  EXPECT_EQ(window.timer_interval, kQueuedDisplayDelayMs);
  EXPECT_EQ(GetActiveWindowHandle(), kOwnHandle) << "later pictures from outside come to this window";
  EXPECT_EQ(window.caption, "<FRM1_TITLELOADING>");
  EXPECT_FALSE(window.pointer_hiding);
  EXPECT_EQ(window.Calls("AddRecent"), Strings{"AddRecent " + folder + "/b.jpg"});

  // Clearing the record separates the two steps: what is found below was done by the tick.
  window.calls.clear();
  FireTimer();
  // A lone queued picture brings in its whole folder. b.jpg is second there, hence the session at
  // page 2, and the folder, written with a closing slash, joins the recent list after the
  // picture's own entry.
  EXPECT_EQ(pages.items, (Strings{folder + "/a.jpg", folder + "/b.jpg", folder + "/c.jpg"}));
  EXPECT_EQ(state.pictures.QueuedImagePath, "");
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 2"});
  EXPECT_EQ(window.Calls("AddRecent"), Strings{"AddRecent " + folder + "/"});
  EXPECT_EQ(window.calls.back(), "BringMainWindowToFront");
  EXPECT_FALSE(state.DocumentFromOtherInstance);
  EXPECT_EQ(window.main_pointer, MousePointer::Arrow);
  EXPECT_TRUE(window.pointer_hiding);
  EXPECT_FALSE(window.timer_running);
}

// A picture the reader opens is listed and shown even when its name starts
// with "."; the other hidden pictures of its folder stay out, and a folder
// opened as a folder still lists none of them.
TEST_F(LoosePicturesTest, AHiddenPictureTheReaderOpensIsThePageShown) {
  const std::string folder = PictureFolder("pics", {".x.jpg", "y.jpg", "z.jpg", ".w.jpg"});
  const std::string hidden = folder + "/.x.jpg";
  struct Case {
    const char* trace;
    std::function<void()> open;
    Strings listed;  // in any order
  } cases[] = {
      {"the command line or another launch's hand-off", [&] { HandIn(hidden); FireTimer(); },
       {hidden, folder + "/y.jpg", folder + "/z.jpg"}},
      {"the Open dialog", [&] { OpenHere(hidden); }, {hidden}},
      {"a drop", [&] {
         // The flag is raised just around the call, so that the checks and the cases after it run
         // without a drop in progress.
         state.globals.DropInProgress = true;
         engine->OpenDocument(hidden, true, false, kPictureNow, 1, false);
         state.globals.DropInProgress = false;
       },
       {hidden}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Without this reset a later case would add to the pictures the earlier one left, and the
    // expected lists would not match.
    state.DocumentKind = kDocumentNone;
    pages.items.clear();
    window.calls.clear();
    c.open();
    // The place of the hidden picture in the list is left open here; the check further down finds
    // it through the page number the session opened at.
    EXPECT_THAT(pages.items, ::testing::UnorderedElementsAreArray(c.listed));
    const Strings sessions = window.Calls("OpenViewingSession");
    ASSERT_EQ(sessions.size(), 1u);
    // The recorded call reads like "OpenViewingSession 2", so the page number is what follows the
    // first space. Pages count from 1 and the list from 0, and the range check guards the index
    // before it is used.
    const std::size_t shown = std::stoul(sessions[0].substr(sessions[0].find(' ') + 1));
    ASSERT_TRUE(shown >= 1 && shown <= pages.items.size()) << sessions[0];
    EXPECT_EQ(pages.items[shown - 1], hidden);
  }

  // A visible picture handed in opens its folder as before: no hidden one.
  state.DocumentKind = kDocumentNone;
  window.calls.clear();
  HandIn(folder + "/z.jpg");
  FireTimer();
  EXPECT_EQ(pages.items, (Strings{folder + "/y.jpg", folder + "/z.jpg"}));
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 2"});

  // A folder holding hidden pictures alone, opened as a folder: no pages.
  const std::string only_hidden = PictureFolder("hidden", {".a.jpg", ".b.png"});
  state.DocumentKind = kDocumentNone;
  ScopedMessageBoxAnswerer boxes;
  EXPECT_FALSE(engine->OpenFolderAsBook(only_hidden, "", false, false));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "<FRMMSGBOX_NOPAGES>: " + only_hidden);
}

TEST_F(LoosePicturesTest, PicturesWithinTheWaitBecomeOneListFromPageOne) {
  const std::string folder = PictureFolder("pics", {"a.jpg", "b.jpg", "c.jpg"});
  HandIn(folder + "/c.jpg");
  // The second arrival changes the outcome: the waiting c.jpg moves from the queue into the list
  // and a.jpg follows it. With the queue empty, the tick does not read the folder, so b.jpg stays
  // out.
  HandIn(folder + "/a.jpg");  // while the timer still runs
  // Arrival order, not page order.
  EXPECT_EQ(pages.items, (Strings{folder + "/c.jpg", folder + "/a.jpg"}));
  EXPECT_EQ(state.pictures.QueuedImagePath, "");
  EXPECT_EQ(window.side_list, pages.items);
  EXPECT_EQ(window.Calls("RestartQueueTimer").size(), 2u) << "each picture restarts the wait";

  FireTimer();
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 1"});
  EXPECT_EQ(pages.items.size(), 2u);
}

TEST_F(LoosePicturesTest, QueuedPictureAlreadyInTheListIsShown) {
  const std::string folder = PictureFolder("pics", {"a.jpg", "b.jpg"});
  ASSERT_TRUE(engine->OpenFolderAsBook(folder, "", false, false));
  // The queue and the timer are set by hand, to bring about a waiting picture that the list
  // already holds. The tick then turns to its page, 2, instead of opening a second session.
  state.pictures.QueuedImagePath = folder + "/b.jpg";
  window.timer_running = true;
  FireTimer();
  EXPECT_EQ(window.Calls("GoToPage"), Strings{"GoToPage 2"});
  EXPECT_EQ(window.Calls("OpenViewingSession").size(), 1u) << "only the folder's own";
}

TEST_F(LoosePicturesTest, PictureFromOutsideLeavesAnotherViewersPublicationAlone) {
  // With another viewer's handle published beforehand, the hand-in must not replace it by this
  // window's own.
  SaveActiveWindowHandle(kOtherHandle);
  HandIn(PictureFolder("pics", {"a.jpg"}) + "/a.jpg");
  EXPECT_EQ(GetActiveWindowHandle(), kOtherHandle);
}

TEST_F(LoosePicturesTest, FullListDropsItsLastPageForANewOne) {
  const std::string folder = PictureFolder("pics", {"new.jpg"});
  state.DocumentKind = kDocumentImages;
  state.CurrentPage = 1;
  // The list is filled to the cap with paths that need no files behind them. Adding one more drops
  // /p/9999.jpg, so /p/9998.jpg stays at index 9997 and the new picture takes index 9998, which is
  // page 9999.
  for (int i = 1; i <= kMaxLoosePictures; ++i) pages.items.push_back("/p/" + std::to_string(i) + ".jpg");
  OpenHere(folder + "/new.jpg");
  ASSERT_EQ(pages.items.size(), 9999u);
  EXPECT_EQ(pages.items[9997], "/p/9998.jpg");
  EXPECT_EQ(pages.items[9998], folder + "/new.jpg");
  // Shown at once, at its place at the end.
  EXPECT_EQ(window.Calls("GoToPage"), Strings{"GoToPage 9999"});
}

TEST_F(LoosePicturesTest, AddedPictureFollowsThePairOnScreen) {
  const std::string folder = PictureFolder("pics", {"new.jpg"});
  state.DocumentKind = kDocumentImages;
  for (int i = 1; i <= 8; ++i) pages.items.push_back("/p/" + std::to_string(i) + ".jpg");
  state.CurrentPage = 4;
  state.SecondPage = 5;
  // This flag is what makes the new picture go in after the pages on screen. Pages 4 and 5 are
  // shown, so it becomes page 6, at index 5, and the old page 6 moves to index 6.
  state.pictures.AddingImagesToList = true;

  engine->OpenDocument(folder + "/new.jpg", true, false, kPictureQueued, 1, false);
  ASSERT_EQ(pages.items.size(), 9u);
  EXPECT_EQ(pages.items[5], folder + "/new.jpg") << "page 6";
  // The recorded count is 8, the length before the insertion, which is how the order of the two
  // steps shows.
  EXPECT_EQ(pages.items[6], "/p/6.jpg");
  // The cache moves up before the list changes.
  EXPECT_EQ(window.Calls("RenumberCacheOnInsert"), Strings{"RenumberCacheOnInsert 6 of 8"});

  FireTimer();
  EXPECT_EQ(window.Calls("GoToPage"), Strings{"GoToPage 6"});

  // With one page shown it follows that page.
  state.SecondPage = -1;
  state.CurrentPage = 2;
  window.calls.clear();
  engine->OpenDocument(folder + "/new.jpg", true, false, kPictureQueued, 1, false);
  EXPECT_EQ(pages.items[2], folder + "/new.jpg");
  EXPECT_EQ(window.Calls("RenumberCacheOnInsert"), Strings{"RenumberCacheOnInsert 3 of 9"});
}

TEST_F(LoosePicturesTest, PictureFromThisWindowReplacesAContainerAndShowsAtOnce) {
  const std::string folder = PictureFolder("pics", {"a.jpg", "b.jpg"});
  state.DocumentKind = kDocumentContainer;
  pages.items = {"x/p1.jpg", "x/p2.jpg"};
  pages.tag = "old.cbz";
  state.CurrentPage = 2;
  OpenHere(folder + "/b.jpg");
  // Unlike a lone picture from outside, one opened from this window does not bring in its folder,
  // so a.jpg stays out. The container's page is saved first, while its tag is still known.
  EXPECT_EQ(pages.items, Strings{folder + "/b.jpg"});
  EXPECT_EQ(state.DocumentKind, kDocumentImages);
  EXPECT_EQ(window.calls.front(), "SaveRememberedPage 2 old.cbz p2");
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 1"});
  EXPECT_FALSE(window.timer_running);
  EXPECT_EQ(window.main_pointer, MousePointer::Arrow);
}

TEST_F(LoosePicturesTest, DropLeavesTheStartPageToTheDropHandler) {
  const std::string folder = PictureFolder("pics", {"a.jpg", "b.jpg", "c.jpg"});
  state.DocumentKind = kDocumentImages;
  state.CurrentPage = 2;
  pages.items = {"/p/1.jpg", "/p/2.jpg"};
  // Files dropped onto the window come one by one: the first ones wait,
  // the last shows at once, at the page the drop handler chose.
  state.globals.DropInProgress = true;
  // Page 1 is chosen although the first dropped picture lands on page 3. The single GoToPage 1
  // shows that the engine keeps the chosen page, and that the two waiting pictures caused no
  // display of their own.
  state.pictures.QueuedPageNumber = 1;
  engine->OpenDocument(folder + "/a.jpg", true, false, kPictureQueued, 1, false);
  engine->OpenDocument(folder + "/b.jpg", true, false, kPictureQueued, 1, true);
  engine->OpenDocument(folder + "/c.jpg", true, false, kPictureNow, 1, true);
  EXPECT_EQ(pages.items,
            (Strings{"/p/1.jpg", "/p/2.jpg", folder + "/a.jpg", folder + "/b.jpg", folder + "/c.jpg"}));
  EXPECT_EQ(window.Calls("GoToPage"), Strings{"GoToPage 1"});
}

}  // namespace
}  // namespace folivant
