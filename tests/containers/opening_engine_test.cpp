// The opening engine with a scripted archive reader and a recording main
// window: dispatch, the container open, the new-instance rule, the messages
// and the rule that a failed open leaves the document on view as it was.
#include "containers/opening_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/containers/opening_fakes.h"
#include "tests/support/named_pipe.h"

namespace folivant {
namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::ScopedMessageBoxAnswerer;
using testing::kOtherHandle;
using testing::kOwnHandle;
using Strings = std::vector<std::string>;

class OpeningEngineTest : public testing::EngineFixture {
 protected:
  // A container on view, as a successful open left it.
  void ShowOldContainer() {
    pages.items = {"old 1.jpg", "old 2.jpg", "old 3.jpg"};
    pages.tag = docs.File("old.cbz");
    state.DocumentKind = kDocumentContainer;
    state.CurrentPage = 2;
    state.SecondPage = 3;
    state.details.ContainerFormat = ContainerFormat::Rar;
    state.details.OpenContainerComment = "old comment";
    state.details.OpenContainerInfo = {"old author", "old date", "old type"};
    state.OpenPdfPath = "/old/manual.pdf";
    state.details.PdfStartPage = 7;
    state.password.ArchivePassword = "old secret";
    state.password.PasswordArchivePath = pages.tag;
    state.password.PasswordEntered = true;
    state.globals.LoopPages = true;
    SaveActiveWindowHandle(kOwnHandle);
  }

  void ExpectOldContainerOnView() {
    EXPECT_EQ(pages.items, (Strings{"old 1.jpg", "old 2.jpg", "old 3.jpg"}));
    EXPECT_EQ(pages.tag, docs.File("old.cbz"));
    EXPECT_EQ(state.DocumentKind, kDocumentContainer);
    EXPECT_EQ(state.CurrentPage, 2);
    EXPECT_EQ(state.SecondPage, 3);
    EXPECT_EQ(state.details.ContainerFormat, ContainerFormat::Rar);
    EXPECT_EQ(state.details.OpenContainerComment, "old comment");
    EXPECT_EQ(state.details.OpenContainerInfo, (std::array<std::string, 3>{"old author", "old date", "old type"}));
    EXPECT_EQ(state.OpenPdfPath, "/old/manual.pdf");
    EXPECT_EQ(state.details.PdfStartPage, 7);
    EXPECT_EQ(state.password.ArchivePassword, "old secret");
    EXPECT_EQ(state.password.PasswordArchivePath, docs.File("old.cbz"));
    EXPECT_TRUE(state.password.PasswordEntered);
    EXPECT_TRUE(state.globals.LoopPages);
    EXPECT_EQ(GetActiveWindowHandle(), kOwnHandle);
    EXPECT_EQ(state.usage.RunContainersOpened, 0);
    EXPECT_TRUE(window.Calls("OpenViewingSession").empty());
    EXPECT_TRUE(window.Calls("SaveRememberedPage").empty());
    EXPECT_FALSE(state.store.ConfigLineChanged[CfgLastContainerFolder]);
    EXPECT_NE(window.main_pointer, MousePointer::Hourglass);
    EXPECT_NE(window.page_pointer, MousePointer::Hourglass);
  }
};

TEST_F(OpeningEngineTest, ContainerOpensIntoItsOrderedPageList) {
  ShowOldContainer();
  zip.entries = {"Saga/p10.jpg", "Saga/p2.jpg", "Saga/p1.jpg"};
  const std::string comic = Document("Saga 01.cbz");

  OpenHere(comic, 1);

  ASSERT_EQ(zip.listed, Strings{comic});
  EXPECT_TRUE(zip.last_request->allow_prompt);
  EXPECT_TRUE(zip.last_request->report_errors);
  EXPECT_EQ(pages.items, (Strings{"Saga/p1.jpg", "Saga/p2.jpg", "Saga/p10.jpg"}));
  EXPECT_EQ(pages.tag, comic);
  EXPECT_EQ(state.DocumentKind, kDocumentContainer);
  EXPECT_EQ(state.details.ContainerFormat, ContainerFormat::Zip);
  EXPECT_FALSE(state.globals.LoopPages);
  EXPECT_EQ(state.usage.RunContainersOpened, 1);
  EXPECT_EQ(state.store.ConfigLines[CfgLastContainerFolder], docs.path() + "/");
  EXPECT_TRUE(state.store.ConfigLineChanged[CfgLastContainerFolder]);
  EXPECT_TRUE(state.store.ConfigDirty);
  EXPECT_EQ(GetActiveWindowHandle(), 0) << "hand-offs stop while a container is shown";
  // The document being left is saved before the new one replaces it.
  const std::string leaving = "2 " + docs.File("old.cbz") + " p2";
  EXPECT_EQ(window.calls, (Strings{"SaveRememberedPage " + leaving, "UpdateAutomaticRating " + leaving,
                                   "OpenViewingSession 1", "AddRecent " + comic, "TakeFocus"}));
  EXPECT_EQ(state.CurrentPage, 1);
  // The description fields belong to the new container now.
  EXPECT_EQ(state.details.OpenContainerComment, "");
  EXPECT_EQ(state.details.OpenContainerInfo, (std::array<std::string, 3>{}));
  EXPECT_EQ(window.main_pointer, MousePointer::Arrow);
  EXPECT_EQ(window.page_pointer, MousePointer::Default);
}

TEST_F(OpeningEngineTest, ContainerFromOutsideRaisesTheWindowAndKeepsATypedPassword) {
  zip.typed_password = "typed";
  state.password.ArchivePassword = "earlier";
  const std::string comic = Document("Saga 01.cbz");
  OpenFromOutside(comic, 4);
  EXPECT_EQ(zip.password_at_listing, "") << "the listing starts without the earlier password";
  EXPECT_EQ(state.password.ArchivePassword, "typed") << "kept for the page loader";
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 4"});
  EXPECT_EQ(window.Calls("BringMainWindowToFront").size(), 1u);
  EXPECT_TRUE(window.Calls("TakeFocus").empty());
}

TEST_F(OpeningEngineTest, AnotherViewersPublicationIsLeftAlone) {
  SaveActiveWindowHandle(kOtherHandle);
  OpenHere(Document("Saga 01.cbz"));
  EXPECT_EQ(state.DocumentKind, kDocumentContainer);
  EXPECT_EQ(GetActiveWindowHandle(), kOtherHandle);
}

// Which names may get a description: only comic names of the real format,
// with descriptions wanted, at page 1.
TEST_F(OpeningEngineTest, DescriptionsAreWantedForComicNamesAtPageOne) {
  struct Case {
    std::string name;
    std::string bytes;
    int page;
    bool menu_checked;
    bool want_info;
  } cases[] = {
      {"a.cbz", testing::kZipBytes, 1, true, true},
      {"a.CBZ", testing::kZipBytes, 1, true, true},
      {"a.zip", testing::kZipBytes, 1, true, false},
      {"a.cbz", testing::kZipBytes, 5, true, false},
      {"a.cbz", testing::kZipBytes, 1, false, false},
      // Renamed archives open through the reader of their real format.
      {"a.cbr", testing::kZipBytes, 1, true, true},
      {"a.rar", testing::kZipBytes, 1, true, false},
      {"a.pdf", testing::kZipBytes, 1, true, true},
      {"a", testing::kZipBytes, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " page " + std::to_string(c.page));
    window.file_info_checked = c.menu_checked;
    zip.last_request.reset();
    zip.info_entry = "FileInfo.txt";
    OpenHere(Document(c.name, c.bytes), c.page);
    ASSERT_TRUE(zip.last_request);
    EXPECT_EQ(zip.last_request->want_info, c.want_info);
    EXPECT_EQ(state.DocumentKind, kDocumentContainer);
    // Viewing skips the preload only for a description about to show.
    EXPECT_EQ(window.calls.at(2), "OpenViewingSession " + std::to_string(c.page) + (c.want_info ? " skip" : ""));
    window.calls.clear();
  }
}

TEST_F(OpeningEngineTest, FormatWithoutAReaderIsReportedAndChangesNothing) {
  ShowOldContainer();
  const std::string rar = Document("Saga 02.cbr", testing::kRarBytes);
  ScopedMessageBoxAnswerer boxes;
  OpenHere(rar);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "<ERROR>");
  EXPECT_EQ(boxes.shown()[0].text, rar + ": <UNKNOWN_FORMAT>");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
  EXPECT_TRUE(zip.listed.empty());
  // A container open ends with the arrow, as after every listing.
  EXPECT_EQ(window.main_pointer, MousePointer::Arrow);
  EXPECT_EQ(window.page_pointer, MousePointer::Default);
  ExpectOldContainerOnView();
}

// Every way an open can fail leaves the container on view as it was,
// password and description included.
TEST_F(OpeningEngineTest, FailedOpenLeavesTheDocumentOnView) {
  struct Case {
    std::string what;
    std::function<void()> open;
    std::vector<std::string> messages;
  };
  const std::string comic = Document("Saga 01.cbz");
  const std::string text_file = Document("notes.txt", "plain text");
  const std::string pdf = Document("manual.pdf", "%PDF-1.4");
  const std::string empty_folder = docs.File("empty");
  std::filesystem::create_directory(empty_folder);
  const Case cases[] = {
      {"missing file", [&] { OpenHere(docs.File("gone.cbz")); },
       {"<FRMMSGBOX_FILECANNOTBEREAD>: " + docs.File("gone.cbz")}},
      {"listing refused or cancelled",
       [&] {
         zip.list_succeeds = false;
         zip.typed_password = "wrong";
         OpenHere(comic);
       },
       {}},
      {"listing without a page",
       [&] {
         zip.entries.clear();
         OpenHere(comic);
       },
       {}},
      {"file of no known kind", [&] { OpenHere(text_file); }, {"<FRMMSGBOX_NOTSUPPORTEDFILE>"}},
      {"folder without pictures", [&] { OpenHere(empty_folder); }, {"<FRMMSGBOX_NOPAGES>: " + empty_folder}},
      {"PDF import that fails", [&] { OpenHere(pdf); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowOldContainer();
    zip.Reset();
    window.calls.clear();
    ScopedMessageBoxAnswerer boxes;
    c.open();
    std::vector<std::string> messages;
    for (const auto& box : boxes.shown()) messages.push_back(box.text);
    EXPECT_EQ(messages, c.messages);
    ExpectOldContainerOnView();
  }
}

TEST_F(OpeningEngineTest, RequestsFromOutsideWhileAContainerOrPdfShowsGoToANewInstance) {
  const std::string picture = Document("cover.jpg", "jpeg");
  for (const int kind : {kDocumentContainer, kDocumentPdf}) {
    SCOPED_TRACE(kind);
    ShowOldContainer();
    state.DocumentKind = kind;
    window.calls.clear();
    // The path is cleaned to test that it exists, and handed on exactly as
    // received.
    OpenFromOutside(" " + picture + " ");
    EXPECT_EQ(window.calls, Strings{"StartNewInstance  " + picture + " "});
    state.DocumentKind = kDocumentContainer;
    ExpectOldContainerOnView();
  }

  // The window's own commands open here; so do requests from outside while
  // loose pictures show.
  window.calls.clear();
  OpenHere(picture);
  EXPECT_EQ(state.DocumentKind, kDocumentImages);
  OpenFromOutside(picture);
  EXPECT_TRUE(window.Calls("StartNewInstance").empty());
}

TEST_F(OpeningEngineTest, MissingPathIsReportedAfterCleaning) {
  ScopedMessageBoxAnswerer boxes;
  OpenFromOutside("  \"" + docs.File("gone.cbz") + ",1\" ");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "<ERROR>");
  EXPECT_EQ(boxes.shown()[0].text, "<FRMMSGBOX_FILECANNOTBEREAD>: " + docs.File("gone.cbz"));
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  EXPECT_TRUE(window.calls.empty());
}

// A named pipe would block the first open (the signature test) until a
// writer came; a device holds no document either. Whatever its name, such a
// path is told as unreadable at once, before anything opens it, and the
// document on view stays.
TEST_F(OpeningEngineTest, PipesAndDevicesCannotBeReadAndAreNeverOpened) {
  const std::string waiting_pipe = docs.File("x.cbz");
  ASSERT_TRUE(testing::MakeNamedPipe(waiting_pipe));
  Strings paths = {waiting_pipe, "/dev/zero"};
  for (const char* name : {"x.jpg", "x.pdf", "x.cbr", "x.zip"}) {
    paths.push_back(docs.File(name));
    ASSERT_TRUE(testing::MakeNamedPipe(paths.back()));
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ShowOldContainer();
    zip.Reset();
    window.calls.clear();
    ScopedMessageBoxAnswerer boxes;
    bool returned = false;
    const std::string& released = path.starts_with("/dev/") ? waiting_pipe : path;
    testing::CallWithPipeDeadline(released, [&] {
      OpenHere(path);
      return 0;
    }, returned);
    EXPECT_TRUE(returned) << "the open waited on the path";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "<ERROR>");
    EXPECT_EQ(boxes.shown()[0].text, "<FRMMSGBOX_FILECANNOTBEREAD>: " + path);
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(zip.listed.empty());
    EXPECT_TRUE(window.Calls("ShowPdfImport").empty());
    ExpectOldContainerOnView();
  }
}

TEST_F(OpeningEngineTest, CleanedPathOpens) {
  const std::string comic = Document("Saga 01.cbz");
  OpenFromOutside("  \"" + comic + ",1\" ");
  EXPECT_EQ(zip.listed, Strings{comic});
  EXPECT_EQ(pages.tag, comic);
}

TEST_F(OpeningEngineTest, MessagesMaximiseFirstAndLeaveFullScreenWhenNothingIsOpen) {
  window.minimised = true;
  window.full_screen = true;
  window.main_pointer = MousePointer::Arrow;
  state.globals.PresentationActive = true;
  ScopedMessageBoxAnswerer boxes;
  OpenHere(Document("notes.txt", "plain text"));
  ASSERT_EQ(boxes.shown().size(), 1u) << "no slide-show question after an unsupported file";
  EXPECT_EQ(boxes.shown()[0].text, "<FRMMSGBOX_NOTSUPPORTEDFILE>");
  EXPECT_EQ(boxes.shown()[0].title, "<ERROR>");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(window.calls, (Strings{"Maximise", "menuFullScreen_Click"}));
  EXPECT_FALSE(window.full_screen);
  EXPECT_EQ(window.main_pointer, MousePointer::Arrow) << "the pointer from before the open";

  // With a document open, full screen stays.
  state.DocumentKind = kDocumentImages;
  window.full_screen = true;
  window.calls.clear();
  OpenHere(docs.File("gone.cbz"));
  EXPECT_TRUE(window.full_screen);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(OpeningEngineTest, PdfGoesToTheImport) {
  const std::string pdf = Document("manual.PDF", "%PDF-1.4");
  window.minimised = true;
  window.pdf_import_succeeds = true;
  state.details.OpenContainerComment = "earlier";
  OpenFromOutside(pdf, 9);
  EXPECT_EQ(window.calls, (Strings{"Maximise", "ShowPdfImport " + pdf + " 9", "TakeFocus"}));
  EXPECT_EQ(state.OpenPdfPath, pdf);
  EXPECT_EQ(state.details.PdfStartPage, 9);
  EXPECT_EQ(state.usage.RunPdfsOpened, 1);
  EXPECT_EQ(state.DocumentKind, kDocumentPdf);
  EXPECT_EQ(state.details.OpenContainerComment, "");
}

TEST_F(OpeningEngineTest, SlideShowQuestionAtTheEndOfAnOpen) {
  // Slide-show shortcut F5: modifier 0, key 5.
  state.store.ConfigLines[CfgShortcutModifier15] = "0";
  state.store.ConfigLines[CfgShortcutKey15] = "5";
  const std::string picture = Document("cover.jpg", "jpeg");

  {
    // "No" ends the offer; the loaded times stay.
    state.globals.PresentationActive = true;
    state.globals.LoopPages = true;
    state.globals.PageTimes[2] = 7.5;
    ScopedMessageBoxAnswerer boxes({MsgResult::No});
    engine->OpenDocument(picture, true, false, kPictureQueued, 1, false);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "<MSGBOXSTARTPRESENTATION>");
    EXPECT_EQ(boxes.shown()[0].text, "<MSGBOXPRESENTATION_OPENING>F5");
    EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(state.globals.PresentationActive);
    EXPECT_TRUE(state.globals.LoopPages);
    EXPECT_EQ(state.globals.PageTimes[2], 7.5);
    EXPECT_TRUE(window.Calls("menu").empty());
  }
  {
    // "Yes" sets the view up for the show and starts it.
    state.globals.PresentationActive = true;
    window.double_page = true;
    window.minimised = true;
    window.calls.clear();
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    engine->OpenDocument(picture, true, false, kPictureQueued, 1, false);
    EXPECT_TRUE(state.globals.PresentationActive);
    ASSERT_GE(window.calls.size(), 8u);
    const Strings tail(window.calls.end() - 8, window.calls.end());
    EXPECT_EQ(tail, (Strings{"AddRecent " + picture, "Maximise", "menuDoublePage_Click",
                             "DisableDoublePageCommands", "menuVerAmbos_Click", "menuFullScreen_Click",
                             "DisableSlideShowInterval", "menuAutoShow_Click"}));
    EXPECT_TRUE(window.full_screen);
    EXPECT_TRUE(window.auto_show);
  }
  {
    // What is already on stays on.
    state.globals.PresentationActive = true;
    window.calls.clear();
    ScopedMessageBoxAnswerer boxes({MsgResult::Yes});
    engine->OpenDocument(picture, true, false, kPictureQueued, 1, false);
    EXPECT_EQ(window.Calls("menu"), (Strings{"menuVerAmbos_Click"}));
    EXPECT_TRUE(window.full_screen);
    EXPECT_TRUE(window.auto_show);
  }
}

TEST_F(OpeningEngineTest, FolderFromThisWindowIsReadWithItsSubFolders) {
  const std::string folder = docs.File("book");
  std::filesystem::create_directories(folder + "/part 2");
  testing::WriteBytes(folder + "/a.jpg", "x");
  testing::WriteBytes(folder + "/part 2/b.jpg", "x");

  OpenFromOutside(folder);
  EXPECT_EQ(pages.items, Strings{folder + "/a.jpg"});
  EXPECT_EQ(state.DocumentKind, kDocumentImages);

  OpenHere(folder);
  EXPECT_EQ(pages.items, (Strings{folder + "/a.jpg", folder + "/part 2/b.jpg"}));
  EXPECT_EQ(state.usage.RunFoldersOpened, 2);
  EXPECT_EQ(window.main_pointer, MousePointer::Default);
}

// A folder scan lets the message loop run; a request that arrives then
// (here another folder from this window) waits for the open under way and
// runs after it, so the two never interleave.
TEST_F(OpeningEngineTest, RequestDuringAnOpenRunsAfterIt) {
  const std::string first = docs.File("first");
  const std::string second = docs.File("second");
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  testing::WriteBytes(first + "/a.jpg", "x");
  testing::WriteBytes(second + "/b.jpg", "x");

  std::vector<std::string> seen_at_nested_call;
  bool asked = false;
  window.on_yield = [&] {
    if (asked) return;
    asked = true;
    seen_at_nested_call = pages.items;
    OpenHere(second);
    // Not yet: the first open has not ended.
    EXPECT_EQ(pages.items, seen_at_nested_call);
  };
  OpenHere(first);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(seen_at_nested_call.empty());
  EXPECT_EQ(pages.items, Strings{second + "/b.jpg"});
  EXPECT_EQ(state.usage.RunFoldersOpened, 2);
  EXPECT_EQ(window.Calls("OpenViewingSession").size(), 2u);
}

TEST_F(OpeningEngineTest, NothingHappensWithoutAWindow) {
  engine->SetWindow(nullptr);
  ScopedMessageBoxAnswerer boxes;
  engine->OpenDocument(docs.File("gone.cbz"), false, true, kPictureQueued, 1, false);
  engine->timerVerImagEncoladas_Timer();
  EXPECT_FALSE(engine->OpenFolderAsBook(docs.path(), "", false, false));
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace folivant
