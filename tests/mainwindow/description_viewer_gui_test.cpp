// The description viewer over the real window: "-" for the empty fields,
// the comment as read, and no dropping on the window while it is up, with
// dropping back after every way of closing it.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mainwindow/frm_file_info_output.h"
#include "viewer/page_view.h"
#include "tests/mainwindow/real_opening_fixture.h"

namespace folivant {
namespace {

// The viewer comes up while a document is being opened, so a test hands its checks to
// OpenWithViewer, which runs them from inside that call.
class DescriptionViewerTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    window->Item("mnuShowFileInfo")->setChecked(true);
  }

  // A comic whose description member holds `description`.
  std::string Comic(const std::string& name, const std::string& description) {
    const std::string path = docs.File(name);
    // Python writes the archive. The picture travels as hexadecimal text because a program
    // argument cannot hold the zero bytes of a PNG.
    EXPECT_EQ(QProcess::execute("/usr/bin/python3",
                                {"-c",
                                 "import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "  z.writestr('FileInfo.txt', sys.argv[2])\n"
                                 "  z.writestr('p1.png', bytes.fromhex(sys.argv[3]))",
                                 QString::fromStdString(path), QString::fromStdString(description),
                                 QString::fromLatin1(QByteArray::fromStdString(
                                                         testing::PlainPngPage(40, 60, qRgb(1, 2, 3)))
                                                         .toHex())}),
              0);
    return path;
  }

  // Not the opposite of AllDrops: with two of the four widgets accepting drops, this is true and
  // AllDrops is false. "Off" is therefore checked as no AnyDrops and "on" as AllDrops, so a
  // half-switched state fails both.
  bool AnyDrops() const {
    return window->acceptDrops() || window->pctImageVisible->acceptDrops() || window->ImageVisible->acceptDrops() ||
           window->List_FP->acceptDrops();
  }
  bool AllDrops() const {
    return window->acceptDrops() && window->pctImageVisible->acceptDrops() && window->ImageVisible->acceptDrops() &&
           window->List_FP->acceptDrops();
  }

  // Opens `comic`; `inside` runs on the viewer once it is up and closes it.
  bool OpenWithViewer(const std::string& comic, const std::function<void(frmFileInfoOutput&)>& inside) {
    // OpenDocument does not return while the viewer is up, so a timer with interval 0 looks for
    // the viewer from within the event loop. `inside` has to close it, or the call would hang. The
    // result is false when no viewer appeared.
    bool seen = false;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<frmFileInfoOutput*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // Stopped before `inside` runs, since that may handle events itself and the timer would then
      // call it a second time.
      answer.stop();
      seen = true;
      inside(*dialog);
    });
    answer.start();
    engine->OpenDocument(comic, true, false, kPictureNow, 1, false);
    answer.stop();
    return seen;
  }
};

TEST_F(DescriptionViewerTest, EmptyFieldsShowADashAndDroppingIsOffWhileOpen) {
  // Only the type has a line of its own, so author and date stay empty; the line without a field
  // mark becomes the comment.
  const std::string comic = Comic("Typed.cbz", "TYPE-> Manga\r\nFirst line\r\n");
  // Starts at the value that fails, so the check below cannot pass unless the viewer was really
  // looked at.
  bool drops_inside = true;
  std::string author, date, type, comment;
  bool read_only = false;
  ASSERT_TRUE(OpenWithViewer(comic, [&](frmFileInfoOutput& dialog) {
    drops_inside = AnyDrops();
    author = dialog.lblAuthorInput->text().toStdString();
    date = dialog.lblDateInput->text().toStdString();
    type = dialog.lblTypeInput->text().toStdString();
    comment = dialog.Text1->toPlainText().toStdString();
    read_only = dialog.Text1->isReadOnly();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }));
  EXPECT_FALSE(drops_inside);
  EXPECT_EQ(author, "-");
  EXPECT_EQ(date, "-");
  EXPECT_EQ(type, "Manga");
  EXPECT_EQ(comment, "First line\n") << "the trailing line break stays";
  EXPECT_TRUE(read_only);
  EXPECT_TRUE(AllDrops());
}

TEST_F(DescriptionViewerTest, EveryWayOfClosingGivesDroppingBack) {
  const std::string comic = Comic("Saga.cbz", "AUTHOR-> Ann\r\n");
  // Return goes to the comment box and not to the window, because it must close the viewer from
  // there as well.
  const std::function<void(frmFileInfoOutput&)> closers[] = {
      [](frmFileInfoOutput& d) { QTest::mouseClick(d.cmdAceptar, Qt::LeftButton); },
      [](frmFileInfoOutput& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](frmFileInfoOutput& d) { QTest::keyClick(d.Text1, Qt::Key_Return); },
      [](frmFileInfoOutput& d) { d.close(); },
  };
  int index = 0;
  for (const auto& close : closers) {
    SCOPED_TRACE(index++);
    bool closed = false;
    ASSERT_TRUE(OpenWithViewer(comic, [&](frmFileInfoOutput& dialog) {
      // The viewer may be deleted as it closes. The guarded pointer then turns null, and
      // isVisible() is not called on a dead object.
      QPointer<frmFileInfoOutput> guarded(&dialog);
      close(dialog);
      QApplication::processEvents();
      closed = !guarded || !guarded->isVisible();
      // When a way of closing does not work, the viewer is closed here so that OpenDocument can
      // return; `closed` stays false and the test still fails.
      if (!closed && guarded) guarded->reject();
    }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(AllDrops());
  }
}

}  // namespace
}  // namespace folivant
