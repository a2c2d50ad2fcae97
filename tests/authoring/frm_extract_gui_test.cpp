// The extract dialog through its controls: what it loads, the destination
// history, the jobs it stores for each page choice, range checks, the typed
// list, keys and input filters, and the quick extract beside it.
#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "authoring/frm_extract.h"
#include "authoring/page_extraction_commands.h"
#include "authoring/page_extraction_folders.h"
#include "authoring/page_extraction_naming.h"
#include "platform/answering/not_answering.h"
#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/shown_text.h"
#include "tests/support/hung_mount.h"
#include "tests/support/mount_at_bound.h"
#include "tests/support/interface_latency.h"
#include "tests/support/loop_steps.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;

// Clicks a radio button or check box on its mark, which its click area
// always holds (a wide button reacts only near its text).
void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class FrmExtractTest : public ::testing::Test {
 protected:
  FrmExtractTest() {
    LanguageCatalogue().SetLanguageSelected(0);
    std::filesystem::create_directories(dir.File("out"));
    for (int i = 1; i <= 12; ++i) pages.items.push_back("p" + std::to_string(100 + i) + ".jpg");
    pages.tag = "/comics/Hero 01.cbz";
    parts.view.pages = &pages;
    parts.view.document_kind = kDocumentContainer;
    parts.view.current_page = 5;
    parts.store = &store;
    parts.job = &job;
    parts.write_config_now = [this] { ++writes; };
    parts.set_quick_extract_caption = [this](const std::string& caption) { captions.push_back(caption); };
    store.ConfigLines[CfgDirectExtractFolder] = dir.File("out");
    store.ConfigLines[CfgExtractNaming] = "1";
    store.ConfigLines[CfgExtractPrefix] = "Vol";
    store.ConfigLines[CfgColourImprovement] = "1";
    store.ConfigLines[CfgExtractWithImprovement] = "1";
  }

  // The dialog's choice of pages as first..last of the stored job.
  std::pair<int, int> StoredRange() const { return {job.ExtractRequestFirstPage, job.ExtractRequestLastPage}; }

  testing::TempDir dir;
  VectorPageList pages;
  ConfigStore store;
  ExtractionJobState job;
  ExtractDialogParts parts;
  int writes = 0;
  std::vector<std::string> captions;
};

TEST_F(FrmExtractTest, LoadsItsChoicesFromTheSettings) {
  store.ConfigLines[CfgRecentExtractFolder1] = "/a";
  store.ConfigLines[CfgRecentExtractFolder2] = dir.File("out");
  job.ExtractCustomPages = "3,5-6";
  frmExtract dialog(parts);
  EXPECT_EQ(job.ExtractTargetFolder, dir.File("out"));  // the quick folder when none was chosen
  EXPECT_EQ(dialog.Text1->currentText().toStdString(), dir.File("out"));
  ASSERT_EQ(dialog.Text1->count(), 2);
  EXPECT_EQ(dialog.Text1->itemText(1).toStdString(), "/a");
  EXPECT_TRUE(dialog.Option1->isChecked());
  EXPECT_FALSE(dialog.txtDesde->isEnabled());
  EXPECT_EQ(dialog.txtHasta->text().toStdString(), "12");
  EXPECT_EQ(dialog.txtCustom->text().toStdString(), "3,5-6");
  EXPECT_TRUE(dialog.Option6->isChecked());
  EXPECT_EQ(dialog.Option6->text().toStdString(), "Add cb* file name as prefix:");
  EXPECT_EQ(dialog.txtNameContenedor->text().toStdString(), "Hero 01");
  EXPECT_EQ(dialog.txtNameCustom->text().toStdString(), "Vol");
  EXPECT_FALSE(dialog.txtNameCustom->isEnabled());
  EXPECT_TRUE(dialog.chkExtractMejora->isEnabled());
  EXPECT_TRUE(dialog.chkExtractMejora->isChecked());
}

// Colour improvement and margin crop both off: the box is disabled and OK
// keeps line 230 as it was.
TEST_F(FrmExtractTest, ImprovementBoxOnlyWhenFiltersApply) {
  store.ConfigLines[CfgColourImprovement] = "0";
  store.ConfigLines[CfgReduceMargins] = "0";
  frmExtract dialog(parts);
  dialog.show();
  EXPECT_FALSE(dialog.chkExtractMejora->isEnabled());
  EXPECT_FALSE(dialog.chkExtractMejora->isChecked());
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  EXPECT_EQ(store.Line(CfgExtractWithImprovement), "1");
  EXPECT_FALSE(store.ConfigLineChanged[CfgExtractWithImprovement]);
}

// No quick folder either: the default destination is a folder of the
// user's, never the program's folder: the desktop's pictures folder when it
// exists, else the home folder, both as the bytes the environment and the
// desktop's folder list name them.
TEST_F(FrmExtractTest, DefaultDestinationIsTheUsersFolder) {
  store.ConfigLines[CfgDirectExtractFolder] = "";
  const struct {
    const char* label;
    std::string home;
    std::string user_dirs;  // none when empty
    std::vector<std::string> folders;  // below the case's folder, made first
    std::string expected;             // below the case's folder
  } cases[] = {
      {"home", "home", "", {"home"}, "home"},
      {"pictures", "home", "", {"home/Pictures"}, "home/Pictures"},
      {"Latin-1 home", "home\xE9", "", {"home\xE9"}, "home\xE9"},
      {"Latin-1 pictures", "home\xE9", "", {"home\xE9/Pictures"}, "home\xE9/Pictures"},
      {"listed below home", "home\xE9", "XDG_PICTURES_DIR=\"$HOME/Bilder\xE9\"\n", {"home\xE9/Bilder\xE9"},
       "home\xE9/Bilder\xE9"},
      {"listed but missing", "home\xE9", "XDG_PICTURES_DIR=\"$HOME/Bilder\xE9\"\n", {"home\xE9/Pictures"},
       "home\xE9"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.label);
    const std::string root = dir.File("case" + std::to_string(i));
    for (const std::string& folder : c.folders) std::filesystem::create_directories(root + "/" + folder);
    std::filesystem::create_directories(root + "/config");
    if (!c.user_dirs.empty()) testing::WriteBytes(root + "/config/user-dirs.dirs", c.user_dirs);
    testing::ScopedEnv home("HOME", root + "/" + c.home);
    testing::ScopedEnv config("XDG_CONFIG_HOME", root + "/config");
    job.ExtractTargetFolder.clear();
    frmExtract dialog(parts);
    EXPECT_EQ(DefaultExtractFolder(), root + "/" + c.expected);
    EXPECT_EQ(job.ExtractTargetFolder, DefaultExtractFolder());
  }
}

TEST_F(FrmExtractTest, OkStoresTheJobHistoryAndSettings) {
  store.ConfigLines[CfgRecentExtractFolder1] = "/a";
  store.ConfigLines[CfgRecentExtractFolder2] = dir.File("new");
  frmExtract dialog(parts);
  dialog.show();
  dialog.Text1->setEditText(QString::fromStdString("  " + dir.File("new/deeper") + " "));
  Click(dialog.Option2);
  Click(dialog.Option7);
  EXPECT_TRUE(dialog.txtNameCustom->isEnabled());
  dialog.txtNameCustom->setText("Issue");
  Click(dialog.chkExtractMejora);
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("new/deeper")));  // made level by level
  EXPECT_TRUE(job.ExtractRequestPending);
  EXPECT_EQ(job.ExtractTargetFolder, dir.File("new/deeper"));
  EXPECT_EQ(StoredRange(), std::make_pair(1, 12));
  EXPECT_FALSE(job.ExtractRequestCloseWhenDone);
  EXPECT_EQ(job.PendingRequestList.items, pages.items);
  EXPECT_EQ(job.PendingRequestList.tag, pages.tag);
  EXPECT_EQ(store.Line(CfgRecentExtractFolder1), dir.File("new/deeper"));
  EXPECT_EQ(store.Line(CfgRecentExtractFolder2), "/a");
  EXPECT_EQ(store.Line(CfgRecentExtractFolder3), dir.File("new"));
  EXPECT_EQ(writes, 1);  // the history is written at once
  EXPECT_EQ(store.Line(CfgDirectExtractFolder), dir.File("new/deeper"));
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions[0].rfind("Quickly Extract image /deeper/\t", 0), 0u) << captions[0];
  EXPECT_EQ(store.Line(CfgExtractWithImprovement), "0");
  EXPECT_EQ(store.Line(CfgExtractNaming), "2");
  EXPECT_EQ(store.Line(CfgExtractPrefix), "Issue");
  EXPECT_TRUE(store.ConfigLineChanged[CfgExtractPrefix]);
}

// A destination that cannot be had keeps the dialog open, and the message
// says why with the level concerned: a level that is a file, a parent that
// refuses the new folder (read-only, which the fault layer answers as the
// system does for a user that is not root). A blank field has no reason.
TEST_F(FrmExtractTest, AFolderThatCannotBeMadeKeepsTheDialogOpen) {
  testing::WriteBytes(dir.File("file"), "x");
  const std::string read_only = dir.File("read-only");
  std::filesystem::create_directories(read_only);
  const platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
    return op == platform::FsOp::MakeDir && path.rfind(read_only + "/", 0) == 0 ? EACCES : 0;
  });
  const std::string check = "Check the folder selected";
  const struct {
    std::string folder;
    std::string text;
  } cases[] = {
      {dir.File("file/sub"), check + "\n\"" + dir.File("file") + "\": Not a directory."},
      {dir.File("file"), check + "\n\"" + dir.File("file") + "\": Not a directory."},
      {read_only + "/new/deeper", check + "\n\"" + read_only + "/new\": Permission denied."},
      {"   ", check},
  };
  for (const auto& c : cases) {
    const std::string& folder = c.folder;
    frmExtract dialog(parts);
    dialog.show();
    dialog.Text1->setEditText(QString::fromStdString(folder));
    ScopedMessageBoxAnswerer boxes;
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u) << folder;
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(job.ExtractRequestPending);
    EXPECT_EQ(writes, 0);
  }
}

// A typed prefix longer than the made names can keep whole is refused with
// the message that the name is too long, before the destination is made or
// anything is stored; one of the longest allowed passes, in bytes of UTF-8.
TEST_F(FrmExtractTest, ATypedPrefixTooLongIsRefusedBeforeAnythingIsWritten) {
  const std::string ja = "\xE6\x97\xA5";  // three bytes
  std::string japanese;
  for (std::size_t i = 0; i < kCustomPrefixMaxBytes / 3 + 1; ++i) japanese += ja;
  struct Case {
    std::string prefix;
    bool refused;
  };
  const Case cases[] = {
      {std::string(kCustomPrefixMaxBytes + 1, 'v'), true},
      {japanese, true},
      {std::string(300, 'v'), true},
      {std::string(kCustomPrefixMaxBytes, 'v'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix.size());
    std::filesystem::remove_all(dir.File("new"));
    job = ExtractionJobState{};
    writes = 0;
    store.ConfigLines[CfgExtractPrefix] = "Vol";
    store.ConfigLineChanged[CfgExtractPrefix] = false;
    frmExtract dialog(parts);
    dialog.show();
    dialog.Text1->setEditText(QString::fromStdString(dir.File("new")));
    Click(dialog.Option2);
    Click(dialog.Option7);
    dialog.txtNameCustom->setText(QString::fromStdString(c.prefix));
    ScopedMessageBoxAnswerer boxes;
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);

    EXPECT_EQ(job.ExtractRequestPending, !c.refused);
    EXPECT_EQ(std::filesystem::exists(dir.File("new")), !c.refused);
    EXPECT_EQ(writes, c.refused ? 0 : 1);
    EXPECT_EQ(store.Line(CfgExtractPrefix), c.refused ? "Vol" : c.prefix);
    EXPECT_EQ(dialog.isVisible(), c.refused);
    if (c.refused) {
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].title, "Error");
      EXPECT_EQ(boxes.shown()[0].text, "Add custom prefix:\n\"" + c.prefix + "\"\nFile name too long.");
      EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
      EXPECT_FALSE(store.ConfigLineChanged[CfgExtractPrefix]);
    } else {
      EXPECT_TRUE(boxes.shown().empty());
    }
  }
}

// From-to: the range checks run when a box is left and again at OK, and
// the stored bounds always lie inside the page list.
TEST_F(FrmExtractTest, RangeBoxesAreCheckedAndClamped) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    bool from_left_last;
    std::pair<int, int> stored;
  };
  const Case cases[] = {
      {"0 to 7", "0", "7", false, {1, 7}},
      {"9 to 3, From left last", "9", "3", true, {3, 3}},
      {"9 to 3, To left last", "9", "3", false, {9, 9}},
      {"To above the count", "2", "9999", false, {2, 12}},
      {"To empty", "4", "", false, {4, 12}},
      {"From beyond the count", "50", "9999", true, {12, 12}},
  };
  for (const Case& c : cases) {
    ExtractionJobState fresh;
    parts.job = &fresh;
    frmExtract dialog(parts);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    Click(dialog.Option3);
    ASSERT_TRUE(dialog.txtDesde->isEnabled());
    dialog.txtDesde->setText(c.from);
    dialog.txtHasta->setText(c.to);
    // Only the box left last is checked before OK.
    QLineEdit* last = c.from_left_last ? dialog.txtDesde : dialog.txtHasta;
    last->setFocus();
    dialog.cmdAceptar->setFocus();
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(fresh.ExtractRequestPending) << c.what;
    EXPECT_EQ(std::make_pair(fresh.ExtractRequestFirstPage, fresh.ExtractRequestLastPage), c.stored) << c.what;
  }
}

TEST_F(FrmExtractTest, TypedListsChooseThePages) {
  {
    frmExtract dialog(parts);
    dialog.show();
    Click(dialog.Option4);
    dialog.txtCustom->setText(" 2,2,11-2000000000 ");
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(job.PendingRequestList.items,
              (std::vector<std::string>{"p102.jpg", "p102.jpg", "p111.jpg", "p112.jpg"}));
    EXPECT_EQ(StoredRange(), std::make_pair(1, 4));
    EXPECT_EQ(job.ExtractCustomPages, "2,2,11-2000000000");
  }
  job = ExtractionJobState{};
  writes = 0;
  store.ClearChangeMarks();
  frmExtract dialog(parts);
  dialog.show();
  Click(dialog.Option4);
  dialog.txtCustom->setText("5-3");
  ScopedMessageBoxAnswerer boxes;
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Input image number is not valid");
  EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Information);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(job.ExtractRequestPending);
  EXPECT_EQ(writes, 1);                                   // the history was already written
  EXPECT_FALSE(store.ConfigLineChanged[CfgExtractNaming]);  // the other settings were not
}

TEST_F(FrmExtractTest, CurrentPageChoosesThePairOrTheThumbnailsPage) {
  struct Case {
    const char* what;
    int second_page;
    bool double_page;
    bool from_previews;
    std::pair<int, int> stored;
    bool close_when_done;
  };
  const Case cases[] = {
      {"one page", -1, false, false, {5, 5}, false},
      {"pair shown", 6, true, false, {5, 6}, true},
      {"pair, double page unticked", 6, false, false, {5, 5}, false},
      {"from the thumbnails", 6, true, true, {9, 9}, false},
  };
  for (const Case& c : cases) {
    job = ExtractionJobState{};
    parts.view.second_page = c.second_page;
    parts.view.double_page_ticked = c.double_page;
    parts.view.from_previews = c.from_previews;
    parts.view.preview_selected_page = 9;
    frmExtract dialog(parts);
    dialog.show();
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(StoredRange(), c.stored) << c.what;
    EXPECT_EQ(job.ExtractRequestCloseWhenDone, c.close_when_done) << c.what;
  }
}

TEST_F(FrmExtractTest, KeysAndInputFilters) {
  frmExtract dialog(parts);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  Click(dialog.Option3);
  dialog.txtDesde->clear();
  dialog.txtDesde->setFocus();
  QTest::keyClicks(dialog.txtDesde, "a1-b2");
  EXPECT_EQ(dialog.txtDesde->text().toStdString(), "12");
  QTest::keyClick(dialog.txtDesde, Qt::Key_Return);  // Enter in a range box does nothing
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(job.ExtractRequestPending);

  Click(dialog.Option7);
  dialog.txtNameCustom->clear();
  dialog.txtNameCustom->setFocus();
  QTest::keyClicks(dialog.txtNameCustom, "a/b\\c:d?e");
  EXPECT_EQ(dialog.txtNameCustom->text().toStdString(), "abcde");

  dialog.cmdCancelar->setFocus();
  QTest::keyClick(dialog.cmdCancelar, Qt::Key_Return);  // Enter on Cancel cancels
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(job.ExtractRequestPending);

  frmExtract second(parts);
  second.show();
  QApplication::setActiveWindow(&second);
  second.Option2->setFocus();
  QTest::keyClick(second.Option2, Qt::Key_Return);  // elsewhere Enter is OK
  EXPECT_TRUE(job.ExtractRequestPending);
  EXPECT_EQ(second.result(), QDialog::Accepted);

  job = ExtractionJobState{};
  frmExtract third(parts);
  third.show();
  QApplication::setActiveWindow(&third);
  third.Text1->setFocus();
  QTest::keyClick(third.Text1->lineEdit(), Qt::Key_Return);  // also in the folder box
  EXPECT_TRUE(job.ExtractRequestPending);
  EXPECT_FALSE(third.isVisible());
}

TEST_F(FrmExtractTest, BrowseTakesThePickedFolder) {
  std::vector<std::string> asked;
  std::string answer = dir.File("picked");
  std::filesystem::create_directory(answer);
  parts.pick_folder = [&](QWidget*, const std::string& title, const std::string& start) {
    asked.push_back(title + "|" + start);
    return answer;
  };
  frmExtract dialog(parts);
  dialog.show();
  QTest::mouseClick(dialog.Command1, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Extract images to folder|" + dir.File("out"));
  EXPECT_EQ(dialog.Text1->currentText().toStdString(), dir.File("picked"));
  EXPECT_EQ(job.ExtractTargetFolder, dir.File("picked"));
  // Cancelled, or a folder that is not there: nothing changes.
  for (const std::string& other : {std::string(), dir.File("gone")}) {
    answer = other;
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    EXPECT_EQ(dialog.Text1->currentText().toStdString(), dir.File("picked"));
    EXPECT_EQ(job.ExtractTargetFolder, dir.File("picked"));
  }
}

// The folder picked is looked at off the interface thread: one on a mount
// that does not answer holds no window. The dialog answers and may be
// closed while the mount is held; once the mount answers, the folder is the
// destination.
TEST_F(FrmExtractTest, AFolderPickedOnAMountThatDoesNotAnswerHoldsNoWindow) {
  for (const bool close_while_held : {false, true}) {
    SCOPED_TRACE(close_while_held ? "closed while held" : "released");
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/picked");
    const std::string picked = mount.Slow() + "/picked";
    std::unique_ptr<testing::InterfaceLatency> latency;
    parts.pick_folder = [&](QWidget*, const std::string&, const std::string&) {
      mount.Hold();
      latency = std::make_unique<testing::InterfaceLatency>();
      return picked;
    };
    frmExtract dialog(parts);
    dialog.show();
    const QString before = dialog.Text1->currentText();
    std::chrono::milliseconds longest{};
    QString while_held;
    testing::LoopSteps steps;
    steps.Then("the look held", [&] { return mount.Waiting() >= 1; },
               [&] {
                 longest = latency->Longest();
                 while_held = dialog.Text1->currentText();
                 if (close_while_held) {
                   dialog.reject();
                 } else {
                   mount.Release();
                 }
               });
    if (!close_while_held) {
      steps.Then("the destination", [&] { return dialog.Text1->currentText().toStdString() == picked; }, {});
    }
    steps.Run([&] { QTest::mouseClick(dialog.Command1, Qt::LeftButton); });

    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(while_held, before);
    if (close_while_held) {
      mount.Release();
      ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
      QApplication::processEvents();
      EXPECT_EQ(dialog.Text1->currentText(), before);
      EXPECT_NE(job.ExtractTargetFolder, picked);
    } else {
      EXPECT_EQ(job.ExtractTargetFolder, picked);
    }
  }
}

// A folder picked while the check of the one picked before still waits is
// the destination, whichever answers first: the older check's late answer
// never replaces it.
TEST_F(FrmExtractTest, AFolderPickedAgainWhileTheFirstCheckWaitsIsTheDestination) {
  for (const char* second : {"quick/second", "slow/second"}) {
    SCOPED_TRACE(second);
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/first");
    mount.AddFolder(second);
    std::vector<std::string> picks = {mount.Slow() + "/first", mount.Root() + "/" + second};
    const std::string newer = picks.back();
    parts.pick_folder = [&](QWidget*, const std::string&, const std::string&) {
      const std::string picked = picks.front();
      picks.erase(picks.begin());
      return picked;
    };
    frmExtract dialog(parts);
    dialog.show();
    // The window's first paint is no answer to wait for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    mount.Hold();
    testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    testing::LoopSteps steps;
    steps.Then("the first check held", [&] { return mount.Waiting() >= 1; },
               [&] { QTest::mouseClick(dialog.Command1, Qt::LeftButton); })
        .Then("the second pick", [&] { return picks.empty(); },
              [&] {
                longest = latency.Longest();
                mount.Release();
              })
        .Then("the destination", [&] { return dialog.Text1->currentText().toStdString() == newer; }, {});
    steps.Run([&] { QTest::mouseClick(dialog.Command1, Qt::LeftButton); });
    // Every check has answered by now, the first one's too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
    QTest::qWait(50);

    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_EQ(dialog.Text1->currentText().toStdString(), newer);
    EXPECT_EQ(job.ExtractTargetFolder, newer);
  }
}

// OK asks what the destination is, and makes it when it is missing, off
// the interface thread: one on a mount that does not answer holds no
// window. Once the mount answers the job is stored for it; closed while
// held, nothing is made there.
TEST_F(FrmExtractTest, OkWithTheDestinationOnAMountThatDoesNotAnswerHoldsNoWindow) {
  struct Case {
    const char* folder;  // below the mount
    bool release;        // else closed while held
  } cases[] = {{"slow/there", true}, {"slow/new/deeper", true}, {"slow/new/deeper", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.release ? ", released" : ", closed while held"));
    testing::HungMount mount;
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    mount.AddFolder("slow/there");
    const std::string folder = mount.Root() + "/" + c.folder;
    frmExtract dialog(parts);
    dialog.show();
    dialog.Text1->setEditText(QString::fromStdString(folder));
    Click(dialog.Option2);
    // The window's first paint is no answer to wait for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    ScopedMessageBoxAnswerer boxes;
    mount.Hold();
    testing::InterfaceLatency latency;
    std::chrono::milliseconds longest{};
    testing::LoopSteps steps;
    steps.Then("the destination's question held", [&] { return mount.Waiting() >= 1; },
               [&] {
                 longest = latency.Longest();
                 if (c.release) {
                   mount.Release();
                 } else {
                   dialog.cmdCancelar->click();
                 }
               });
    steps.Run([&] { QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton); });
    mount.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 5000));
    QTest::qWait(50);

    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(std::filesystem::is_directory(folder), c.release);
    EXPECT_EQ(job.ExtractRequestPending, c.release);
    if (c.release) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(job.ExtractTargetFolder, folder);
      EXPECT_EQ(StoredRange(), std::make_pair(1, 12));
      EXPECT_EQ(store.Line(CfgRecentExtractFolder1), folder);
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
      EXPECT_EQ(writes, 0);
    }
    job = ExtractionJobState();
    writes = 0;
  }
}

// OK with a destination whose mount the program has stopped asking (too
// many questions hang there) says that it does not answer and keeps the
// dialog open with nothing stored; the destination is never asked on the
// interface thread instead.
TEST_F(FrmExtractTest, OkWithADestinationWhoseMountIsNoLongerAskedSaysItDoesNotAnswer) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AddFolder("slow/there");
  const std::string folder = mount.Slow() + "/there";
  frmExtract dialog(parts);
  dialog.show();
  dialog.Text1->setEditText(QString::fromStdString(folder));
  Click(dialog.Option2);
  const testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());
  ScopedMessageBoxAnswerer boxes;
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000)) << "nothing was said";
  EXPECT_EQ(boxes.shown()[0].text, platform::NotAnsweringText(folder, ETIMEDOUT));
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(job.ExtractRequestPending);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

// A destination whose name is not UTF-8 is the folder the pages go to,
// whether it was picked or taken from the history, and never the folder
// that merely shows alike ("caf\xEF\xBF\xBD", which is U+FFFD itself); the
// history stores its bytes. A name typed over it is the reader's text.
TEST_F(FrmExtractTest, AFolderNamedInBytesThatAreNotUtf8IsTheDestination) {
  const std::string latin1 = dir.File("caf\xE9");
  const std::string decoy = dir.File("caf\xEF\xBF\xBD");
  std::filesystem::create_directory(latin1);
  std::filesystem::create_directory(decoy);

  parts.pick_folder = [&](QWidget*, const std::string&, const std::string&) { return latin1; };
  {
    frmExtract dialog(parts);
    dialog.show();
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(job.ExtractTargetFolder, latin1);
    EXPECT_EQ(store.Line(CfgRecentExtractFolder1), latin1);
  }

  // From the history: the shown folder, then the decoy picked from the list.
  store.ConfigLines[CfgDirectExtractFolder] = latin1;
  store.ConfigLines[CfgRecentExtractFolder1] = latin1;
  store.ConfigLines[CfgRecentExtractFolder2] = decoy;
  for (const bool pick_decoy : {false, true}) {
    frmExtract dialog(parts);
    dialog.show();
    const int decoy_row = dialog.Text1->findText(QString::fromStdString(decoy));
    ASSERT_GE(decoy_row, 0);
    if (pick_decoy) {
      dialog.Text1->setFocus();
      while (dialog.Text1->currentIndex() < dialog.Text1->count() - 1 &&
             dialog.Text1->itemText(dialog.Text1->currentIndex() + 1) != QString::fromStdString(decoy))
        QTest::keyClick(dialog.Text1, Qt::Key_Down);
      QTest::keyClick(dialog.Text1, Qt::Key_Down);
    }
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(job.ExtractTargetFolder, pick_decoy ? decoy : latin1) << pick_decoy;
  }

  // Typed over: the typed text, made as a folder of that name.
  frmExtract dialog(parts);
  dialog.show();
  dialog.Text1->setEditText(QString::fromStdString(dir.File("typed")));
  QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
  EXPECT_EQ(job.ExtractTargetFolder, dir.File("typed"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("typed")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 4)
      << "out, the two folders and the typed one: no folder made from shown text";
}

// A destination that is not UTF-8, edited by the reader: the parts left
// alone keep their bytes and the typed text is added to them, so "/new"
// appended to "caf\xE9" makes "caf\xE9/new" and never the look-alike
// "caf\xEF\xBF\xBD/new".
TEST_F(FrmExtractTest, AFolderNotInUtf8EditedByTheReaderKeepsTheBytesLeftAlone) {
  struct Case {
    const char* what;
    std::string shown;       // under dir
    std::string look_alike;  // under dir, shows as `shown` does
    const char* typed;       // typed at the end of the field
    std::string made;        // under dir: the destination
  };
  const Case cases[] = {
      {"Latin-1, /new appended", "caf\xE9", "caf\xEF\xBF\xBD", "/new", "caf\xE9/new"},
      {"overlong, /new appended", "o\xC0\xAFv", "o\xEF\xBF\xBD\xEF\xBF\xBDv", "/new", "o\xC0\xAFv/new"},
      {"Latin-1, letters appended", "caf\xE9", "caf\xEF\xBF\xBD", " 2", "caf\xE9 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(dir.File(c.shown));
    std::filesystem::create_directories(dir.File(c.look_alike));
    store.ConfigLines[CfgDirectExtractFolder] = dir.File(c.shown);
    job.ExtractTargetFolder.clear();  // the dialog starts at the quick extraction's folder
    frmExtract dialog(parts);
    dialog.show();
    ASSERT_EQ(platform::ShownText(dir.File(c.shown)), dialog.Text1->currentText());
    dialog.Text1->lineEdit()->setFocus();
    QTest::keyClick(dialog.Text1->lineEdit(), Qt::Key_End);
    QTest::keyClicks(dialog.Text1->lineEdit(), QString::fromUtf8(c.typed));
    ScopedMessageBoxAnswerer boxes;
    QTest::mouseClick(dialog.cmdAceptar, Qt::LeftButton);
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(job.ExtractTargetFolder, dir.File(c.made));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(c.made)));
    EXPECT_FALSE(std::filesystem::exists(dir.File(c.look_alike + c.typed))) << "no folder made from shown text";
    EXPECT_EQ(store.Line(CfgRecentExtractFolder1), dir.File(c.made));
  }
}

TEST_F(FrmExtractTest, QuickExtractStoresThePageOrTellsTheFolderIsMissing) {
  parts.view.second_page = 6;
  parts.view.double_page_ticked = false;
  ASSERT_TRUE(StoreQuickExtractJob(nullptr, parts));
  EXPECT_EQ(job.ExtractTargetFolder, dir.File("out"));
  EXPECT_EQ(StoredRange(), std::make_pair(5, 5));
  EXPECT_TRUE(job.ExtractRequestCloseWhenDone);

  job = ExtractionJobState{};
  store.ConfigLines[CfgDirectExtractFolder] = dir.File("made/on/demand");
  ASSERT_TRUE(StoreQuickExtractJob(nullptr, parts));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("made/on/demand")));

  job = ExtractionJobState{};
  testing::WriteBytes(dir.File("plain-file"), "x");
  store.ConfigLines[CfgDirectExtractFolder] = dir.File("plain-file/sub");
  ScopedMessageBoxAnswerer boxes;
  EXPECT_FALSE(StoreQuickExtractJob(nullptr, parts));
  EXPECT_FALSE(job.ExtractRequestPending);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Check the folder selected\n\"" + dir.File("plain-file") + "\": Not a directory.");
}

// The folder is checked by its bytes: a Latin-1 name is a folder, though a
// plain file beside it bears the name it reads as in text (U+FFFD).
TEST_F(FrmExtractTest, QuickExtractTakesAFolderNamedInLatin1) {
  std::filesystem::create_directory(dir.File("Extra\xED" "do"));
  testing::WriteBytes(dir.File("Extra\xEF\xBF\xBD" "do"), "a file that reads alike");
  store.ConfigLines[CfgDirectExtractFolder] = dir.File("Extra\xED" "do");
  ScopedMessageBoxAnswerer boxes;
  ASSERT_TRUE(StoreQuickExtractJob(nullptr, parts));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(job.ExtractTargetFolder, dir.File("Extra\xED" "do"));
}

// The quick folder is found, made and checked off the interface thread: on
// a mount that does not answer the window answers with the busy pointer
// meanwhile, Escape gives the command up, and once the mount answers the
// folder is made there and the job stored.
TEST_F(FrmExtractTest, QuickExtractIntoAFolderOnAMountThatDoesNotAnswerHoldsNoWindow) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AllowWrites(testing::HungMount::Writes::kFull);
  mount.AddFolder("slow");
  const std::string folder = mount.Slow() + "/out";
  store.ConfigLines[CfgDirectExtractFolder] = folder;
  QWidget owner;
  owner.show();
  ScopedMessageBoxAnswerer boxes;
  mount.Hold();
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "answered");
    job = ExtractionJobState{};
    testing::InterfaceLatency latency;
    bool busy = false;
    std::chrono::milliseconds longest{};
    testing::LoopSteps steps;
    steps.Then("the folder held", [&] { return mount.Waiting() >= 1; },
               [&] {
                 busy = owner.cursor().shape() == Qt::BusyCursor;
                 longest = latency.Longest();
                 if (escape) {
                   QTest::keyClick(&owner, Qt::Key_Escape);
                 } else {
                   mount.Release();
                 }
               });
    bool stored = !escape;
    steps.Run([&] { stored = StoreQuickExtractJob(&owner, parts); });
    EXPECT_EQ(mount.FromInterfaceThread(), 0);
    EXPECT_LT(longest, testing::kInterfaceLatencyBound);
    EXPECT_TRUE(busy);
    EXPECT_NE(owner.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(stored, !escape);
    EXPECT_EQ(job.ExtractRequestPending, !escape);
    if (!escape) {
      EXPECT_EQ(job.ExtractTargetFolder, folder);
    }
  }
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A quick folder on a mount whose questions are refused as not answering
// is said so in the usual error box, and no job is stored.
TEST_F(FrmExtractTest, QuickExtractIntoAFolderThatIsNotAskedIsSaidSo) {
  testing::HungMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  mount.AllowWrites(testing::HungMount::Writes::kFull);
  const std::string folder = mount.Slow() + "/out";
  store.ConfigLines[CfgDirectExtractFolder] = folder;
  ScopedMessageBoxAnswerer boxes;
  const testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());
  EXPECT_FALSE(StoreQuickExtractJob(nullptr, parts));
  EXPECT_FALSE(job.ExtractRequestPending);
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, platform::NotAnsweringText(folder, ETIMEDOUT));
}

TEST(QuickExtractCaptionTest, NamesTheFolderAndTheShortcut) {
  ConfigStore store;
  store.ConfigLines[CfgShortcutModifier47] = "2";
  store.ConfigLines[CfgShortcutKey47] = "17";  // E
  store.ConfigLines[CfgDirectExtractFolder] = "/data/Comics/Extracted";
  EXPECT_EQ(QuickExtractMenuCaption(store, "Quickly Extract image"), "Quickly Extract image /Extracted/\tShift+E");
  store.ConfigLines[CfgDirectExtractFolder] = "/out";
  EXPECT_EQ(QuickExtractMenuCaption(store, "Quick"), "Quick /out/\tShift+E");
  store.ConfigLines[CfgDirectExtractFolder] = "/data/A folder with a long name";
  EXPECT_EQ(QuickExtractMenuCaption(store, "Q"), "Q /A folder with../\tShift+E");
}

}  // namespace
}  // namespace folivant
