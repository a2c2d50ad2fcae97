// The rename window over real picture files: single-page, all-pages and
// library mode, the typed-character filter and the names it refuses.
#include "authoring/frm_rename_file.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "containers/page_list_control.h"
#include "platform/message_box.h"
#include "platform/answering/not_answering.h"
#include "tests/support/hung_mount.h"
#include "tests/support/mount_at_bound.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::MsgIcon;
using platform::ScopedMessageBoxAnswerer;
using testing::Exists;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

class RenameDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare fixed texts such as "Rename file", so the language is set again for each
    // test, whatever an earlier one left selected.
    LanguageCatalogue().SetLanguageSelected(0);
    shared = RenameDialogShared{};
  }

  void MakePages(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // The contents hold the file's first name, so after a rename they show which page ended up
      // under which name.
      WriteBytes(dir.File(name), "content of " + name);
      pages.AddItem(dir.File(name));
    }
  }

  // The window of a page mode, shown.
  std::unique_ptr<frmRenameFile> Open(bool all_pages, int page_index = 0, int document_kind = kDocumentImages) {
    // The window takes its mode and page from shared, so these are set before it is built. Its Qt
    // parent is owner, which outlives the returned pointer in these tests; were owner destroyed
    // first, it would delete the window and the pointer would delete it again.
    shared.RenameAllPages = all_pages;
    shared.RenamePageIndex = page_index;
    auto window = std::make_unique<frmRenameFile>(
        &owner, shared, RenamePageContext{&pages, document_kind, [this] { ++renewals; }});
    if (!window->ClosedAtLoad()) window->show();
    return window;
  }

  // Keys sent one by one pass through the window's typed-character filter, which setText does not.
  // An empty text sends no key and so leaves the old name in place, merely selected.
  static void TypeOver(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  QMainWindow owner;
  TempDir dir;
  VectorPageList pages;
  RenameDialogShared shared;
  int renewals = 0;
};

TEST_F(RenameDialogTest, SinglePageKeepsTheExtensionAndRewritesTheEntry) {
  MakePages({"a.jpg", "cover.final.png", "c.jpg"});
  auto window = Open(false, 1);
  EXPECT_EQ(window->windowTitle().toStdString(), "Rename file");
  EXPECT_EQ(window->lblOldName->text().toStdString(), "cover.final");
  EXPECT_EQ(window->txtNewName->text().toStdString(), "cover.final");
  EXPECT_EQ(window->txtNewName->selectedText(), window->txtNewName->text());

  // A typed extension is part of the base name; "/" and ":" are not typed.
  TypeOver(window->txtNewName, "front/:.jpg");
  EXPECT_EQ(window->txtNewName->text().toStdString(), "front.jpg");
  QTest::keyClick(window->txtNewName, Qt::Key_Return);

  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_TRUE(shared.RenameAccepted);
  // The name is split at its last dot, so "cover.final.png" offers "cover.final" and keeps ".png".
  // The typed "front/:.jpg" loses "/" and ":" and gets the kept extension: "front.jpg" + ".png".
  EXPECT_EQ(pages.items[1], dir.File("front.jpg.png"));
  EXPECT_EQ(ReadBytes(dir.File("front.jpg.png")), "content of cover.final.png");
  EXPECT_EQ(renewals, 1);
}

// A page on a mount that does not answer: whether its file is there and
// the rename are asked off the interface thread, the window answering with
// the busy pointer meanwhile. Escape gives the rename up (the window is
// cancelled, nothing renamed); once the mount answers the rename is made
// and the entry rewritten.
TEST_F(RenameDialogTest, APageOnAMountThatDoesNotAnswerHoldsNoWindow) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "answered");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AllowWrites(testing::HungMount::Writes::kFull);
    mount.AddFile("slow/a.jpg", "A");
    // The list and the counter belong to the fixture and live through both passes, so they are
    // reset here; the mount and the window are made anew.
    pages.Clear();
    pages.AddItem(mount.Slow() + "/a.jpg");
    renewals = 0;
    auto window = Open(false, 0);
    TypeOver(window->txtNewName, "front");
    // The mount stops answering only now, after the window has loaded and the name is typed, so it
    // is the OK step alone that meets it.
    mount.Hold();
    testing::InterfaceLatency latency;
    bool busy = false;
    std::chrono::milliseconds longest{};
    testing::LoopSteps steps;
    // Set up before the click because it has to act while the rename is still held: the pointer
    // and the longest delay are read first, and only then is Escape pressed or the mount released.
    steps.Then("the rename held", [&] { return mount.Waiting() >= 1; },
               [&] {
                 busy = window->cursor().shape() == Qt::BusyCursor;
                 longest = latency.Longest();
                 if (escape) {
                   QTest::keyClick(window.get(), Qt::Key_Escape);
                 } else {
                   mount.Release();
                 }
               });
    steps.Run([&] { QTest::mouseClick(window->cmdAceptar, Qt::LeftButton); });
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_TRUE(busy);
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(window->isVisible());
    mount.Release();
    if (escape) {
      EXPECT_EQ(window->result(), QDialog::Rejected);
      EXPECT_EQ(pages.items[0], mount.Slow() + "/a.jpg");
      EXPECT_EQ(renewals, 0);
    } else {
      EXPECT_EQ(window->result(), QDialog::Accepted);
      EXPECT_EQ(pages.items[0], mount.Slow() + "/front.jpg");
      EXPECT_EQ(ReadBytes(mount.Slow() + "/front.jpg"), "A");
      EXPECT_FALSE(Exists(mount.Slow() + "/a.jpg"));
      EXPECT_EQ(renewals, 1);
    }
  }
}

// A page on a mount whose questions are refused as not answering: said in
// the usual error box, nothing renamed, and the name may be tried again.
TEST_F(RenameDialogTest, APageOnAMountThatIsNotAskedIsSaidSo) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AllowWrites(testing::HungMount::Writes::kFull);
  mount.AddFile("slow/a.jpg", "A");
  const std::string page = mount.Slow() + "/a.jpg";
  pages.AddItem(page);
  auto window = Open(false, 0);
  TypeOver(window->txtNewName, "front");
  ScopedMessageBoxAnswerer boxes;
  {
    // The refusal is kept to this block, around the click alone. The check that it was reached
    // stops the test from going on with a mount that still takes questions.
    const testing::MountAtBound bound(mount);
    ASSERT_TRUE(bound.Reached());
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, platform::NotAnsweringText(page, ETIMEDOUT));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->cmdAceptar->isEnabled());
  EXPECT_TRUE(window->txtNewName->isEnabled());
  EXPECT_EQ(pages.items[0], page);
  EXPECT_EQ(renewals, 0);
}

TEST_F(RenameDialogTest, CharactersFileNamesRefuseCannotBeTyped) {
  MakePages({"a.jpg"});
  auto window = Open(false, 0);
  // Nine of the fifteen keys are dropped, from the backslash to the question mark, while the blank
  // and the dot get through.
  TypeOver(window->txtNewName, "a\\/*:\"|<>?b c.d");
  EXPECT_EQ(window->txtNewName->text().toStdString(), "ab c.d");
  // Escape is Cancel: nothing renamed.
  QTest::keyClick(window->txtNewName, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(pages.items[0], dir.File("a.jpg"));
  EXPECT_EQ(renewals, 0);
}

TEST_F(RenameDialogTest, AnExistingNameIsToldAndNeverReplaced) {
  MakePages({"a.jpg", "b.jpg"});
  auto window = Open(false, 0);
  ScopedMessageBoxAnswerer boxes;
  // The box holds only the base name: "b" gets page 0's ".jpg" and so meets the existing b.jpg.
  // The answerer has to be in place before the click, since a real box would wait for someone to
  // close it.
  TypeOver(window->txtNewName, "b");
  QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);

  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "Error");
  EXPECT_EQ(boxes.shown()[0].text, "New file name already exists");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->cmdAceptar->isEnabled());
  EXPECT_TRUE(window->txtNewName->isEnabled());
  EXPECT_EQ(ReadBytes(dir.File("a.jpg")), "content of a.jpg");
  EXPECT_EQ(ReadBytes(dir.File("b.jpg")), "content of b.jpg");
  EXPECT_EQ(pages.items[0], dir.File("a.jpg"));
  EXPECT_EQ(renewals, 0);

  // Another try with a free name goes through.
  TypeOver(window->txtNewName, "c");
  QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(pages.items[0], dir.File("c.jpg"));
}

TEST_F(RenameDialogTest, PastedNamesThatAreNoFileNameAreRefused) {
  MakePages({"a.jpg", "noext"});
  // One euro sign takes three bytes in UTF-8, so 100 of them plus ".jpg" make 304 bytes, over the
  // usual limit of 255 for a file name though only 104 characters long. "." and ".." are tried on
  // the page without an extension, because ".jpg" would turn them into ordinary names.
  const std::vector<std::pair<int, QString>> cases = {
      {0, "../escaped"}, {0, "sub/name"}, {0, QString(100, QChar(0x20AC))}, {1, "."}, {1, ".."}, {0, ""}};
  for (const auto& [page, pasted] : cases) {
    auto window = Open(false, page);
    ScopedMessageBoxAnswerer boxes;
    window->txtNewName->setText(pasted);  // what a paste leaves in the box
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible()) << pasted.toStdString();
    EXPECT_TRUE(window->cmdAceptar->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());
  }
  EXPECT_EQ(pages.items, (std::vector<std::string>{dir.File("a.jpg"), dir.File("noext")}));
  EXPECT_TRUE(Exists(dir.File("a.jpg")));
  EXPECT_TRUE(Exists(dir.File("noext")));
  EXPECT_FALSE(Exists(dir.path() + "/../escaped.jpg"));
  EXPECT_EQ(renewals, 0);
}

// The new path exists already, but it is the page's own file, so the rule against existing names
// must not refuse it. It counts as a rename, with one renewal.
TEST_F(RenameDialogTest, RenamingToItsOwnNameSucceeds) {
  MakePages({"same.jpg"});
  auto window = Open(false, 0);
  QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(pages.items[0], dir.File("same.jpg"));
  EXPECT_EQ(renewals, 1);
}

TEST_F(RenameDialogTest, AllPagesOfTwelveBecomeTwoDigitNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("img" + std::string(1, static_cast<char>('a' + i)) + ".jpg");
  MakePages(names);
  auto window = Open(true);
  EXPECT_EQ(window->windowTitle().toStdString(), "Rename all files");
  EXPECT_EQ(window->lblOldName->text().toStdString(), "Fill prefix to rename all (prefix_01)");
  EXPECT_TRUE(window->txtNewName->text().isEmpty());
  std::vector<std::string> progress;
  window->SetYield([&] { progress.push_back(window->lblOldName->text().toStdString()); });
  QTest::keyClicks(window->txtNewName, "p_");
  QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);

  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(pages.ListCount(), 12);
  for (int i = 0; i < 12; ++i) {
    // Twelve pages need two digits: index 8 gives "p_0" + "9", index 9 gives "p_" + "10".
    const std::string name = std::string(i < 9 ? "p_0" : "p_") + std::to_string(i + 1) + ".jpg";
    EXPECT_EQ(pages.List(i), dir.File(name));
    EXPECT_EQ(ReadBytes(dir.File(name)), "content of " + names[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(progress.front(), "p_01.jpg (1/12)");
  EXPECT_EQ(progress.back(), "p_12.jpg (12/12)");
  EXPECT_EQ(renewals, 1);
}

// Three pages need one digit. x.jpg wants p_1.jpg, which page 2 still holds, so it keeps its name;
// p_1.jpg then moves to p_2.jpg and y.jpg to p_3.jpg. The first page is not tried again although
// p_1.jpg is free by then, and one box speaks for the whole run.
TEST_F(RenameDialogTest, AllPagesTellsOnceAboutNamesThatExisted) {
  MakePages({"x.jpg", "p_1.jpg", "y.jpg"});
  auto window = Open(true);
  window->SetYield([] {});
  ScopedMessageBoxAnswerer boxes;
  QTest::keyClicks(window->txtNewName, "p_");
  QTest::keyClick(window->txtNewName, Qt::Key_Enter);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Some of the new file names already exists");
  EXPECT_EQ(boxes.shown()[0].icon, MsgIcon::Critical);
  EXPECT_EQ(pages.items, (std::vector<std::string>{dir.File("x.jpg"), dir.File("p_2.jpg"), dir.File("p_3.jpg")}));
  EXPECT_EQ(ReadBytes(dir.File("x.jpg")), "content of x.jpg");
  EXPECT_EQ(renewals, 1);
}

TEST_F(RenameDialogTest, CancelDuringAllPagesStopsAndStillRenewsTheList) {
  MakePages({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  auto window = Open(true);
  int yields = 0;
  // Starts as true so that the check below fails if the yield never runs.
  bool ok_enabled_during_run = true;
  window->SetYield([&] {
    ok_enabled_during_run = window->cmdAceptar->isEnabled() || window->txtNewName->isEnabled();
    // Cancel is pressed while page 3's progress shows.
    if (++yields == 3) QTest::mouseClick(window->cmdCancelar, Qt::LeftButton);
  });
  ScopedMessageBoxAnswerer boxes;
  QTest::keyClicks(window->txtNewName, "n");
  QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);

  EXPECT_FALSE(ok_enabled_during_run);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(pages.items,
            (std::vector<std::string>{dir.File("n1.jpg"), dir.File("n2.jpg"), dir.File("c.jpg"), dir.File("d.jpg")}));
  EXPECT_EQ(renewals, 1);
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(shared.RenameAccepted);  // OK was pressed before
}

// setText gets the slash past the key filter. The prefix is refused before the first page is
// touched, so the list is not left half renamed.
TEST_F(RenameDialogTest, AllPagesRefusesAPrefixThatMakesNoFileName) {
  MakePages({"a.jpg", "b.jpg"});
  auto window = Open(true);
  window->txtNewName->setText("sub/p");
  QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(pages.items, (std::vector<std::string>{dir.File("a.jpg"), dir.File("b.jpg")}));
  EXPECT_EQ(renewals, 0);
}

TEST_F(RenameDialogTest, PageModesCloseAtLoadOutsideLoosePictures) {
  MakePages({"a.jpg"});
  EXPECT_TRUE(Open(false, 0, kDocumentContainer)->ClosedAtLoad());
  EXPECT_TRUE(Open(true, 0, kDocumentContainer)->ClosedAtLoad());
  // Index 3 lies past the end of a one-page list. The check after it is the control: the same list
  // opens when kind and index fit.
  EXPECT_TRUE(Open(false, 3)->ClosedAtLoad());
  EXPECT_FALSE(Open(false, 0)->ClosedAtLoad());
  // The entry point shows nothing then.
  ShowRenameDialog(owner, pages, kDocumentContainer, false, 0, [this] { ++renewals; });
  EXPECT_EQ(renewals, 0);
}

TEST_F(RenameDialogTest, LibraryModeOnlyReportsTheName) {
  MakePages({"a.jpg"});
  shared.RenameFromLibrary = true;
  shared.RenameSourceName = "Saga 01";
  {
    // The empty context gives the window no page list, so in this mode it can only report through
    // shared.
    frmRenameFile window(&owner, shared, {});
    window.show();
    EXPECT_EQ(window.lblOldName->text().toStdString(), "Saga 01");
    EXPECT_EQ(window.txtNewName->text().toStdString(), "Saga 01");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(shared.RenameAccepted);
  }
  {
    frmRenameFile window(&owner, shared, {});
    window.show();
    QTest::mouseClick(window.cmdAceptar, Qt::LeftButton);  // unchanged name
    EXPECT_TRUE(shared.RenameAccepted);
    EXPECT_EQ(shared.RenamedFileName, "Saga 01");
  }
  EXPECT_EQ(pages.items, std::vector<std::string>{dir.File("a.jpg")});
  EXPECT_TRUE(Exists(dir.File("a.jpg")));
}

TEST_F(RenameDialogTest, LibraryEntryPointGivesTheTypedName) {
  std::string name = "unchanged";
  // The call below runs the dialog modally and returns only when it is closed, so the typing is
  // queued first and runs inside the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* window = qobject_cast<frmRenameFile*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->txtNewName->setText("Saga 02");
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowLibraryRenameDialog(owner, "Saga 01", name));
  EXPECT_EQ(name, "Saga 02");
  // This entry point uses the program-wide shared state, not the fixture's. The flag must be back
  // to false, or the next page window on that state would open in library mode.
  EXPECT_FALSE(RenameShared().RenameFromLibrary);
}

TEST_F(RenameDialogTest, AlwaysOnTopFollowsTheOwner) {
  MakePages({"a.jpg"});
  // The object name and the parent are the only links between this item and the window, so the
  // name must match exactly. Being the parent, owner also deletes the item.
  auto* item = new QAction(&owner);
  item->setObjectName("mnuSiempreEncima");
  item->setCheckable(true);
  item->setChecked(true);
  EXPECT_TRUE(Open(false, 0)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  item->setChecked(false);
  EXPECT_FALSE(Open(false, 0)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace folivant
