// The creation progress window: its counter, page label and bar, the
// result texts, cancel and the closing rules, and the job run at its first
// activation.
#include "authoring/frm_progress_create_cb.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fs_fault.h"
#include "tests/support/test_support.h"
#include "text/language.h"

namespace folivant {
namespace {

// Drives the creation progress window through its public calls and reads back its labels, buttons
// and bar. Most tests play the job themselves: IniciarProgreso opens the run on the first page,
// AumentarProgreso moves to the next, and FinalizarProgreso ends it with the writer's error flag.
// The last two hand the window a job and let exec() start it. The fixture's hooks collect what a
// success reports, so a test can also prove that a failed or cancelled run reported nothing.
std::string Text(const QLabel* label) { return label->text().toStdString(); }

class ProgressCreateTest : public ::testing::Test {
 protected:
  // The expected texts below are English literals, so the language is fixed before each test.
  void SetUp() override { LanguageCatalogue().SetLanguageSelected(0); }

  // The hooks point into the fixture, so a window made with them must not outlive the test body.
  ProgressCreateHooks Hooks() {
    ProgressCreateHooks hooks;
    hooks.add_recent = [this](const std::string& path) { recent.push_back(path); };
    hooks.containers_created = &created;
    return hooks;
  }

  std::vector<std::string> recent;
  long long created = 0;
};

TEST_F(ProgressCreateTest, CounterLabelAndBarFollowThePages) {
  testing::TempDir dir;
  const std::string book = dir.File("book.cbz");
  // The file has to exist: FinalizarProgreso(false) still ends in an error when it is missing, as
  // the "missing file" case shows.
  testing::WriteBytes(book, "PK");
  frmProgressCreateCb window(nullptr, Hooks());
  EXPECT_EQ(window.windowTitle().toStdString(), "Create cbz or cbr file");
  EXPECT_EQ(Text(window.LblCreating), "");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1);

  window.IniciarProgreso(book, "p01.jpg", 40);
  EXPECT_FALSE(window.cmdAceptar->isEnabled());
  EXPECT_TRUE(window.cmdCancelar->isEnabled());
  EXPECT_EQ(Text(window.LblCreating), "Creating book.cbz (1/40)");
  EXPECT_EQ(Text(window.lblProgress), "Adding p01.jpg");
  window.AumentarProgreso("p02.jpg");
  window.AumentarProgreso("p03.jpg");
  EXPECT_EQ(Text(window.LblCreating), "Creating book.cbz (3/40)");
  EXPECT_EQ(Text(window.lblProgress), "Adding p03.jpg");
  // The bar counts the pages before the one in hand: on page 3 of 40 it stands at 1 + 2 * 6135 /
  // 40 = 307.75.
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 1 + 2 * 6135.0 / 40);

  window.FinalizarProgreso(false);
  EXPECT_EQ(Text(window.LblCreating), "book.cbz created successfully");
  EXPECT_EQ(Text(window.lblProgress), "");
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135);
  EXPECT_TRUE(window.cmdAceptar->isEnabled());
  EXPECT_FALSE(window.cmdCancelar->isEnabled());
  EXPECT_EQ(recent, std::vector<std::string>{book});
  EXPECT_EQ(created, 1);
}

TEST_F(ProgressCreateTest, TemporaryNameIsShownAsTheChosenOne) {
  testing::TempDir dir;
  // Only the chosen name exists on disk, so success here means the end check looks for book.cbz
  // and not for the .fltmp name.
  testing::WriteBytes(dir.File("book.cbz"), "PK");
  frmProgressCreateCb window(nullptr, Hooks());
  window.IniciarProgreso(dir.File("book.fltmp.cbz"), "a.jpg", 1);
  EXPECT_EQ(Text(window.LblCreating), "Creating book.cbz (1/1)");
  window.AumentarProgreso("extra.jpg");
  // One step past a count of 1 would give 1 + 6135 = 6136; the fill stops at 6135.
  EXPECT_DOUBLE_EQ(window.BarFillTwips(), 6135) << "never past the frame";
  window.FinalizarProgreso(false);
  EXPECT_EQ(Text(window.LblCreating), "book.cbz created successfully");
  EXPECT_EQ(recent, std::vector<std::string>{dir.File("book.cbz")});
}

TEST_F(ProgressCreateTest, ResultsThatAreNoSuccess) {
  testing::TempDir dir;
  const std::string book = dir.File("book.cbz");
  struct Case {
    const char* what;
    bool error;
    bool exists;
    bool cancel;
    bool unreadable;
    const char* label;
  } cases[] = {
      {"writer's error", true, true, false, false, "Error creating book.cbz"},
      {"missing file", false, false, false, false, "Error creating book.cbz"},
      {"unreadable file", false, true, false, true, "Error creating book.cbz"},
      {"cancelled", true, false, true, false, "Cancelled by user"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(book);
    if (c.exists) testing::WriteBytes(book, "PK");
    // Only opening the book fails, with EACCES; the file still exists, which sets this case apart
    // from the missing one.
    platform::ScopedFsFault fault([&](platform::FsOp op, const std::string& path) {
      return c.unreadable && op == platform::FsOp::Open && path == book ? EACCES : 0;
    });
    frmProgressCreateCb window(nullptr, Hooks());
    window.IniciarProgreso(book, "a.jpg", 2);
    // The cancelled case also ends with error true, so its label proves that the cancel outranks
    // the error.
    if (c.cancel) window.cmdCancelar->click();
    window.FinalizarProgreso(c.error);
    EXPECT_EQ(Text(window.LblCreating), c.label) << c.what;
  }
  // Checked after the loop, since both would add up over the four cases.
  EXPECT_TRUE(recent.empty());
  EXPECT_EQ(created, 0);
}

// The close box does nothing while the run goes on; Esc there is Cancel,
// as the Cancel button: the run learns it at its next step and the window
// stays up with the result until OK or Esc.
TEST_F(ProgressCreateTest, RunsOnceAtActivationAndClosesOnlyAfterTheRun) {
  testing::TempDir dir;
  const std::string book = dir.File("book.cbz");
  for (const bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape ? "Esc" : "Cancel");
    int runs = 0;
    // Each flag starts at the opposite of its expected value, so a job that never ran cannot pass.
    bool close_box_closed_it = true;
    bool cancelled_before = true;
    bool cancel_seen = false;
    bool closed_at_cancel = true;
    frmProgressCreateCb window(
        [&](frmProgressCreateCb& progress) {
          ++runs;
          progress.IniciarProgreso(book, "a.jpg", 3);
          progress.close();
          close_box_closed_it = !progress.isVisible();
          progress.AumentarProgreso("b.jpg");
          cancelled_before = progress.CreacionCancelada();
          if (by_escape) {
            QTest::keyClick(&progress, Qt::Key_Escape);
          } else {
            QTest::mouseClick(progress.cmdCancelar, Qt::LeftButton);
          }
          cancel_seen = progress.CreacionCancelada();
          closed_at_cancel = !progress.isVisible();
          progress.FinalizarProgreso(true);
        },
        Hooks());
    // Esc closes the window once the run is over.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, &window, [&] {
      // Waiting for OK to be enabled matters: an Esc sent during the run would count as a cancel.
      if (window.cmdAceptar->isEnabled()) QTest::keyClick(&window, Qt::Key_Escape);
    });
    closer.start();
    window.exec();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(close_box_closed_it) << "the close box does nothing while the run goes on";
    EXPECT_FALSE(cancelled_before);
    EXPECT_TRUE(cancel_seen);
    EXPECT_FALSE(closed_at_cancel) << "the run ends first, and shows it was cancelled";
    EXPECT_EQ(Text(window.LblCreating), "Cancelled by user");
    EXPECT_FALSE(window.isVisible());
    // Left running, it would send Esc to the window shown again below.
    closer.stop();
    // Another activation does not run the job again.
    window.show();
    // Two passes, so that work queued during the first also gets its turn.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    window.hide();
  }
}

TEST_F(ProgressCreateTest, FailureShownInABoxClosesTheWindow) {
  frmProgressCreateCb window([](frmProgressCreateCb& progress) { progress.UnloadForFailure(); }, Hooks());
  QTimer guard;
  guard.setSingleShot(true);
  // If the window stays open, the guard ends exec() with Accepted after five seconds, and the test
  // fails instead of hanging.
  QObject::connect(&guard, &QTimer::timeout, &window, [&] { window.done(QDialog::Accepted); });
  guard.start(5000);
  EXPECT_EQ(window.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace folivant
