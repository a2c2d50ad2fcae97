// The file-list picker on a mount that does not answer (a FUSE file system
// of the test's own, held): the interface thread never touches the mount and
// answers meanwhile; once the mount answers, the picker shows what it would
// have shown at once on a healthy disk.
#include <QBuffer>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/config_lines.h"
#include "app/document_state.h"
#include "authoring/file_list_picker.h"
#include "platform/answering/not_answering.h"
#include "platform/message_box.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/mount_at_bound.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using testing::HungMount;
using testing::InterfaceLatency;

std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> texts;
  for (int row = 0; row < list->count(); ++row) texts.push_back(list->item(row)->text().trimmed().toStdString());
  return texts;
}

int RowOfText(const QListWidget* list, const std::string& text) {
  const std::vector<std::string> texts = Texts(list);
  for (std::size_t row = 0; row < texts.size(); ++row) {
    if (texts[row] == text) return static_cast<int>(row);
  }
  return -1;
}

void ClickRow(QListWidget* list, int row) {
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

std::string PngBytes(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

bool Settle(const frmSelectFiles& picker) {
  return QTest::qWaitFor([&] { return !picker.Asking(); }, 10000);
}

class FilePickerOnHungMountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    LanguageCatalogue().SetLanguageSelected(0);
    mount.AddFolder("slow/inner");
    for (const char* name : {"slow/s1.jpg", "slow/S2.png", "slow/notes.txt"}) mount.AddFile(name, "x");
    mount.AddFolder("quick");
    store.ConfigLines[CfgSelectFilesThumbnail] = "0";
  }

  std::unique_ptr<frmSelectFiles> Open(std::vector<PickerVolume> volumes, int document_kind = kDocumentContainer,
                                       std::vector<std::string> pages = {}) {
    FilePickerContext context;
    context.store = &store;
    context.document_kind = document_kind;
    context.pages = std::move(pages);
    context.volumes = std::move(volumes);
    context.open_list = [this](const std::vector<std::string>& paths) { opened.push_back(paths); };
    auto picker = std::make_unique<frmSelectFiles>(&owner, std::move(context));
    picker->show();
    return picker;
  }

  // What the interface thread did while the mount held: it asked nothing
  // there and kept answering.
  void ExpectAnsweringWhileHeld(const InterfaceLatency& latency, const frmSelectFiles& picker) {
    EXPECT_TRUE(mount.WaitForWaiting(1)) << "the mount was not asked";
    QTest::qWait(50);  // the window goes on answering while the mount holds
    EXPECT_TRUE(picker.Asking());
    EXPECT_EQ(mount.FromInterfaceThread(), 0) << "the interface thread asked the mount";
    EXPECT_LT(latency.Longest(), testing::kInterfaceLatencyBound) << "the interface thread waited";
  }

  testing::PrivateDesktopFolders desktop;  // HOME and the XDG folders
  HungMount mount;
  QMainWindow owner;
  ConfigStore store;
  std::vector<std::vector<std::string>> opened;
  // A box the picker shows is answered and noted rather than left waiting.
  platform::ScopedMessageBoxAnswerer boxes;
};

// Highlighting a held folder lists its pictures, opening it lists its
// subfolders: both once it answers, the rest of the picker usable meanwhile.
TEST_F(FilePickerOnHungMountTest, GoingIntoAHeldFolderShowsItsRowsOnceItAnswers) {
  store.ConfigLines[CfgLastImageDialogFolder] = mount.Root();
  auto picker = Open({{"/", "/"}});
  ASSERT_TRUE(Settle(*picker));
  ASSERT_EQ(picker->SourceFolder(), mount.Root());
  const int slow = RowOfText(picker->Dir1, "slow");
  ASSERT_GE(slow, 0) << ::testing::PrintToString(Texts(picker->Dir1));

  mount.Hold();
  InterfaceLatency latency;
  ClickRow(picker->Dir1, slow);
  QTest::keyClick(picker->Dir1, Qt::Key_Return);
  EXPECT_EQ(picker->SourceFolder(), mount.Slow());
  EXPECT_EQ(picker->FileSource->count(), 0);
  EXPECT_EQ(Texts(picker->Dir1).back(), "slow") << "the folder is shown before its subfolders come";
  ExpectAnsweringWhileHeld(latency, *picker);

  mount.Release();
  ASSERT_TRUE(Settle(*picker));
  EXPECT_EQ(Texts(picker->FileSource), (std::vector<std::string>{"s1.jpg", "S2.png"}));
  const std::vector<std::string> rows = Texts(picker->Dir1);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2], "slow");
  EXPECT_EQ(rows.back(), "inner");
  EXPECT_EQ(picker->Dir1->currentItem()->text().trimmed().toStdString(), "slow") << "the highlight stays";
}

// A drive whose volume does not answer is gone to once it answers; a reader
// who moved meanwhile stays where he went.
TEST_F(FilePickerOnHungMountTest, ChoosingAVolumeWhoseRootIsHeld) {
  const std::string home = std::getenv("HOME");
  for (const bool moves : {false, true}) {
    SCOPED_TRACE(moves ? "the reader moves" : "the reader waits");
    store.ConfigLines[CfgLastImageDialogFolder] = "";
    auto picker = Open({{"/", "/"}, {mount.Root(), "nas"}});
    ASSERT_TRUE(Settle(*picker));
    ASSERT_EQ(picker->SourceFolder(), home);

    mount.Hold(/*whole=*/true);
    InterfaceLatency latency;
    picker->Drive1->setCurrentIndex(1);
    emit picker->Drive1->activated(1);
    ExpectAnsweringWhileHeld(latency, *picker);
    EXPECT_EQ(picker->SourceFolder(), home);
    if (moves) ClickRow(picker->Dir1, 0);

    mount.Release();
    ASSERT_TRUE(Settle(*picker));
    EXPECT_TRUE(boxes.shown().empty());
    if (moves) {
      EXPECT_EQ(picker->SourceFolder(), "/");
      EXPECT_EQ(picker->Drive1->currentIndex(), 0);
    } else {
      EXPECT_EQ(picker->SourceFolder(), mount.Root());
      EXPECT_EQ(picker->Drive1->currentIndex(), 1);
      EXPECT_GE(RowOfText(picker->Dir1, "quick"), 0);
      EXPECT_GE(RowOfText(picker->Dir1, "slow"), 0);
    }
  }
}

// The pages of the loose pictures shown fill the list at once; those gone
// leave it once the mount answers. OK on held pages opens them once they
// answer; Cancel meanwhile opens nothing, then or later.
TEST_F(FilePickerOnHungMountTest, PagesOnTheHeldMountAreCheckedOffTheInterfaceThread) {
  mount.AddFile("slow/p1.jpg", "1");
  mount.AddFile("slow/p2.jpg", "2");
  const std::vector<std::string> pages{mount.Slow() + "/p1.jpg", mount.Slow() + "/gone.jpg",
                                       mount.Slow() + "/p2.jpg"};
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled while held" : "OK, released");
    opened.clear();
    mount.Hold();
    auto picker = Open({{"/", "/"}}, kDocumentImages, pages);
    // The window's first paint is no answer to wait for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    QCoreApplication::processEvents();
    InterfaceLatency latency;
    EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"p1.jpg", "gone.jpg", "p2.jpg"}));
    ExpectAnsweringWhileHeld(latency, *picker);
    mount.Release();
    ASSERT_TRUE(Settle(*picker));
    EXPECT_EQ(Texts(picker->FileList), (std::vector<std::string>{"p1.jpg", "p2.jpg"}));
    EXPECT_EQ(picker->Chosen().Paths(), (std::vector<std::string>{pages[0], pages[2]}));

    mount.Hold();
    latency.Reset();
    QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
    ExpectAnsweringWhileHeld(latency, *picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(opened.empty());
    if (cancel) QTest::mouseClick(picker->cmdCancelar, Qt::LeftButton);
    mount.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible() && !picker->Asking(); }, 10000));
    // A late answer would come right after the mount's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 10000));
    QTest::qWait(50);
    if (cancel) {
      EXPECT_TRUE(opened.empty());
      EXPECT_TRUE(picker->Opened().empty());
    } else {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], (std::vector<std::string>{pages[0], pages[2]}));
    }
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// A picture on the held mount is previewed once it answers; the box
// cleared meanwhile stays empty.
TEST_F(FilePickerOnHungMountTest, APreviewOfAHeldPictureShowsOnceItAnswers) {
  mount.AddFile("slow/shot.png", PngBytes(40, 20));
  store.ConfigLines[CfgLastImageDialogFolder] = mount.Slow();
  store.ConfigLines[CfgSelectFilesThumbnail] = "1";
  for (const bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "the box cleared while held" : "released");
    auto picker = Open({{"/", "/"}});
    ASSERT_TRUE(Settle(*picker));
    const int shot = RowOfText(picker->FileSource, "shot.png");
    ASSERT_GE(shot, 0) << ::testing::PrintToString(Texts(picker->FileSource));

    mount.Hold();
    InterfaceLatency latency;
    ClickRow(picker->FileSource, shot);
    ExpectAnsweringWhileHeld(latency, *picker);
    EXPECT_TRUE(picker->ImagePreview->pixmap().isNull());
    if (cleared) QTest::mouseClick(picker->chkPreview, Qt::LeftButton);
    mount.Release();
    ASSERT_TRUE(Settle(*picker));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mount.Waiting() == 0; }, 10000));
    QTest::qWait(50);  // a late answer would have come by now
    if (cleared) {
      EXPECT_TRUE(picker->ImagePreview->pixmap().isNull());
    } else {
      EXPECT_EQ(picker->ImagePreview->size(), QSize(40, 20));
    }
  }
}

// At the bound of questions that hang (mount_at_bound.h), the picker's
// questions of the held mount are refused: choosing its drive, and OK on
// pages there, say that the mount does not answer and open nothing; its
// volume is listed as named; the mount is asked nothing on the interface
// thread.
TEST_F(FilePickerOnHungMountTest, ChecksRefusedAsNotAnsweringAreSaid) {
  mount.AddFile("slow/p1.jpg", "1");
  const std::vector<std::string> pages{mount.Slow() + "/p1.jpg"};
  store.ConfigLines[CfgLastImageDialogFolder] = "";
  auto picker = Open({{"/", "/"}, {mount.Root(), "nas"}}, kDocumentImages, pages);
  ASSERT_TRUE(Settle(*picker));
  testing::MountAtBound bound(mount);
  ASSERT_TRUE(bound.Reached());

  picker->Drive1->setCurrentIndex(1);
  emit picker->Drive1->activated(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() == 1; }, 5000));
  EXPECT_EQ(boxes.shown()[0].text, platform::NotAnsweringText(mount.Root(), ETIMEDOUT));
  EXPECT_EQ(picker->Drive1->currentIndex(), 0);

  QTest::mouseClick(picker->cmdAceptar, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() == 2; }, 5000));
  EXPECT_EQ(boxes.shown()[1].text, platform::NotAnsweringText(pages[0], ETIMEDOUT));
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(picker->Asking());

  // A picker that asks for the volumes lists the held one as the table
  // names it, and choosing it says the same.
  auto asking = Open({});
  int held = -1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (held = asking->Drive1->findText(QString::fromStdString(mount.Root()))) >= 0; }, 5000));
  ASSERT_GE(held, 0);
  asking->Drive1->setCurrentIndex(held);
  emit asking->Drive1->activated(held);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown().size() == 3; }, 5000));
  EXPECT_EQ(boxes.shown()[2].text, platform::NotAnsweringText(mount.Root(), ETIMEDOUT));
  EXPECT_EQ(mount.FromInterfaceThread(), 0);
}

}  // namespace
}  // namespace folivant
