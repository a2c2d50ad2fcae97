// A 7z, RAR, ACE or PDF document on a share that answered the opening gate and
// then stops answering its reads, opened from the recent files in the real
// main window offscreen: the window keeps answering while the document is
// read, the interface thread asks the share nothing, and once the share
// answers the document opens with all its pages.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document_state.h"
#include "app/work_folders.h"
#include "imaging/viewing_state.h"
#include "mainwindow/frm_pdf.h"
#include "mainwindow/opening_gate.h"
#include "platform/message_box.h"
#include "tests/containers/ace_fixtures.h"
#include "tests/containers/pdf_fixtures.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/support/hung_mount.h"
#include "tests/support/interface_latency.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using platform::ScopedMessageBoxAnswerer;

// The mount outlives the window and the back-ends, whose readers keep the
// last archive they read open.
struct HeldMountHolder {
  testing::HungMount mount;
};

class HeldFormatOpeningTest : public HeldMountHolder, public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    ShowForReading();
    harness.store.ConfigLines[CfgUseComplexPdfConverter] = "0";
    harness.store.ConfigLines[CfgRememberReadingPosition] = "1";
    GetRunFolders().PdfPageFolder.clear();
    // The open runs once the gate has asked the share and read the file's
    // head and end; the share stops answering its reads only then, so what
    // the open itself reads meets a share that hangs.
    engine->SetDoor([this](const std::string& path, std::function<void()> open) {
      opening->Gate().Admit(path, [this, open = std::move(open)] {
        if (at_open_) at_open_();
        open();
      });
    });
  }

  void TearDown() override {
    if (engine) engine->SetDoor(nullptr);
    mount.Release();
    GetRunFolders().PdfPageFolder.clear();
    RealOpeningTest::TearDown();
  }

  // A file on the held part of the mount, in a folder of its own.
  std::string HeldFile(const std::string& name, const std::string& bytes) {
    const std::string relative = "slow/case" + std::to_string(++cases_) + "/" + name;
    mount.AddFile(relative, bytes);
    return mount.Root() + "/" + relative;
  }

  static std::string Page(int i) { return testing::PlainPngPage(20, 30, qRgb(40 * i, 0, 0)); }

  std::string SevenZipComic(int pages) {
    const std::string made = docs.File("made.cb7");
    std::filesystem::remove(made);
    const std::string staged = staging.File("7z" + std::to_string(cases_));
    EXPECT_TRUE(testing::MakeSevenZip(made, staged, testing::NumberedPages(pages, Page)));
    return HeldFile("comic.cb7", testing::ReadBytes(made));
  }

  std::string RarComic(int pages) {
    std::vector<testing::Rar5Member> members;
    for (const auto& [name, bytes] : testing::NumberedPages(pages, Page)) {
      members.push_back(testing::Rar5Member::File(name, bytes));
    }
    return HeldFile("comic.cbr", testing::WriteRar5Archive(members, {}));
  }

  // A RAR comic of `pages` pages cut short inside the last page's data:
  // the walk of its headers stops early, so the archive reader lists it,
  // and every page is listed, the last one cut.
  std::string CutRarComic(int pages) {
    std::vector<testing::Rar5Member> members;
    for (const auto& [name, bytes] : testing::NumberedPages(pages, Page)) {
      members.push_back(testing::Rar5Member::File(name, bytes));
    }
    testing::Rar5WriteOptions stored;
    stored.compressed = false;
    const std::string whole = testing::WriteRar5Archive(members, stored);
    const std::size_t last = whole.find(Page(pages));
    EXPECT_NE(last, std::string::npos);
    return HeldFile("cut.cbr", whole.substr(0, last + 2));
  }

  std::string AceComic(int pages) {
    std::vector<testing::AceTestMember> members;
    for (const auto& [name, bytes] : testing::NumberedPages(pages, Page)) members.emplace_back(name, bytes);
    return HeldFile("comic.cba", testing::BuildAce(members));
  }

  std::string Pdf(int pages) { return HeldFile("book.pdf", testing::ImagePdf(pages)); }

  // Closes the PDF import window once its run has ended (at page 1 it
  // stays with its report until closed).
  static void CloseFinishedImport() {
    auto* import = qobject_cast<frmPDF*>(QApplication::activeModalWidget());
    if (import != nullptr && import->cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CLOSE")) {
      QTest::mouseClick(import->cmdCancelar, Qt::LeftButton);
    }
  }

  // What the window did while the open waited for the share.
  struct Waited {
    bool waited = false;
    bool busy_pointer = false;
    std::chrono::milliseconds longest{0};
  };

  // Opens `path` from the recent files with the share's reads held from
  // the moment the open starts; once a request waits on the share the
  // window is watched for a while and `end` runs, inside the wait. The PDF
  // import window is closed once its run has ended.
  Waited OpenRecentHeld(const std::string& path, const std::function<void()>& end) {
    harness.store.ConfigLines[CfgRecentFile1] = path;
    Waited seen;
    testing::InterfaceLatency latency;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      CloseFinishedImport();
      if (seen.waited || mount.Waiting() == 0) return;
      seen.waited = true;
      seen.busy_pointer = window->cursor().shape() == Qt::BusyCursor;
      latency.Reset();
      QTest::qWait(300);
      seen.longest = latency.Longest();
      end();
    });
    at_open_ = [this] { mount.HoldContents(); };
    watch.start();
    QAction* recent = window->Item("MenuReciente", 0);
    recent->setEnabled(true);
    recent->trigger();
    watch.stop();
    at_open_ = nullptr;
    mount.Release();
    return seen;
  }

  struct Format {
    const char* name;
    std::function<std::string()> make;  // the document, on the held share
    int kind;
    int pages;
    ContainerBackend* backend;  // a container's; none for a PDF
    bool whole = true;          // its last page can be read
  };
  std::vector<Format> Formats() {
    return {
        {"7z", [this] { return SevenZipComic(3); }, kDocumentContainer, 3, &sevenz},
        {"RAR", [this] { return RarComic(4); }, kDocumentContainer, 4, &rar},
        {"ACE", [this] { return AceComic(5); }, kDocumentContainer, 5, &ace},
        {"cut RAR", [this] { return CutRarComic(4); }, kDocumentContainer, 4, &rar, false},
        {"PDF", [this] { return Pdf(2); }, kDocumentPdf, 2, nullptr},
    };
  }

  void Home() {
    opening->CloseDocument();
    QApplication::processEvents();
  }

  // Run as an open starts, once the gate has let it through.
  std::function<void()> at_open_;
  int cases_ = 0;
};

TEST_F(HeldFormatOpeningTest, TheWindowAnswersWhileTheDocumentIsReadAndItOpensOnceTheShareAnswers) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    Home();
    ScopedMessageBoxAnswerer boxes;
    const std::string path = format.make();
    const int asked_here = mount.FromInterfaceThread();
    const Waited seen = OpenRecentHeld(path, [this] { mount.Release(); });
    EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held share";
    EXPECT_TRUE(seen.waited) << "the open never waited for the share";
    EXPECT_LT(seen.longest, testing::kInterfaceLatencyBound) << "the window did not answer while the share was held";
    EXPECT_TRUE(QTest::qWaitFor([&] { return DocumentKind == format.kind && pages.ListCount() == format.pages; },
                                10000))
        << "opened: " << pages.ListCount() << " pages";
    // The walk the listing made is the one its pages are read through.
    if (format.backend != nullptr) {
      EXPECT_EQ(PageColour(*format.backend, 0), qRgb(40, 0, 0) & 0xFFFFFFu);
      if (format.whole) {
        EXPECT_EQ(PageColour(*format.backend, format.pages - 1), qRgb(40 * format.pages, 0, 0) & 0xFFFFFFu);
      }
    }
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
  }
}

// On a share that answers each request late, an open from the recent files
// reads nothing of the document on the interface thread up to its listing
// (the document on view is left once the listing has its pages: the share
// is quick from there on, as the first page is read on the interface
// thread). Every read of the listing's own, the archive reader's walk of a
// cut RAR comic included, is made on a worker.
TEST_F(HeldFormatOpeningTest, AListingOnASlowShareReadsNothingOnTheInterfaceThread) {
  constexpr int kDelayMs = 40;
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    Home();
    ScopedMessageBoxAnswerer boxes;
    const std::string path = format.make();
    harness.store.ConfigLines[CfgRecentFile1] = path;
    const int asked_here = mount.FromInterfaceThread();
    const int asked_before = mount.Asked();
    int asked_here_when_listed = -1;
    int asked_when_listed = -1;
    harness.services.save_remembered_page = [&] {
      if (asked_here_when_listed >= 0) return;
      asked_here_when_listed = mount.FromInterfaceThread();
      asked_when_listed = mount.Asked();
      mount.Release();
    };
    at_open_ = [this] { mount.Delay(kDelayMs); };
    testing::InterfaceLatency latency;
    QTimer close_import;
    QObject::connect(&close_import, &QTimer::timeout, [] { CloseFinishedImport(); });
    close_import.start(5);
    QAction* recent = window->Item("MenuReciente", 0);
    recent->setEnabled(true);
    recent->trigger();
    const bool opened = QTest::qWaitFor(
        [&] { return DocumentKind == format.kind && pages.ListCount() == format.pages; }, 10000);
    const std::chrono::milliseconds longest = latency.Longest();
    close_import.stop();
    at_open_ = nullptr;
    harness.services.save_remembered_page = nullptr;
    mount.Release();
    EXPECT_TRUE(opened) << "opened: " << pages.ListCount() << " pages";
    EXPECT_EQ(asked_here_when_listed, asked_here) << "the interface thread asked the slow share";
    EXPECT_GT(asked_when_listed, asked_before) << "the share was never asked";
    EXPECT_LT(longest, testing::kInterfaceLatencyBound) << "the window did not answer";
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
  }
}

// The pages of a RAR or an ACE comic on a slow share are extracted by the
// page workers: turning them with Page Down asks the share nothing on the
// interface thread.
TEST_F(HeldFormatOpeningTest, TurningRarAndAcePagesOnASlowShareReadsNothingOnTheInterfaceThread) {
  for (const Format& format : Formats()) {
    const std::string name = format.name;
    if (name != "RAR" && name != "ACE") continue;
    SCOPED_TRACE(name);
    Home();
    ScopedMessageBoxAnswerer boxes;
    const std::string path = format.make();
    harness.store.ConfigLines[CfgRecentFile1] = path;
    QAction* recent = window->Item("MenuReciente", 0);
    recent->setEnabled(true);
    recent->trigger();
    const auto shown = [&](int page) {
      return DocumentKind == format.kind && pages.ListCount() == format.pages && CurrentPage == page &&
             !GetViewerGlobals().PageChangeBusy;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(1); }, 10000)) << "page " << CurrentPage;
    const int asked_here = mount.FromInterfaceThread();
    mount.Delay(20);
    for (int page = 2; page <= format.pages; ++page) {
      QTest::keyClick(window, Qt::Key_PageDown);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown(page); }, 10000)) << "page " << CurrentPage;
    }
    const int asked_here_after = mount.FromInterfaceThread();
    mount.Release();
    EXPECT_EQ(asked_here_after, asked_here) << "the interface thread asked the slow share";
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
  }
}

// Counts the key presses that reach the object it watches.
class KeyCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++presses;
    return QObject::eventFilter(watched, event);
  }
  int presses = 0;
};

// Escape while a RAR or ACE listing (the walk of its headers, or the
// archive reader's) waits for the share gives the open up:
// nothing opens and nothing is said, and the keys and clicks given
// meanwhile reach no command. The same document opens afterwards, once the
// share answers.
TEST_F(HeldFormatOpeningTest, EscapeWhileAListingWaitsForTheShareGivesTheOpenUp) {
  const std::vector<Format> formats = Formats();
  for (const Format& format : {formats[1], formats[2], formats[3]}) {
    SCOPED_TRACE(format.name);
    Home();
    ScopedMessageBoxAnswerer boxes;
    const std::string path = format.make();
    const int asked_here = mount.FromInterfaceThread();
    KeyCounter keys;
    window->installEventFilter(&keys);
    const Waited seen = OpenRecentHeld(path, [this] {
      QTest::keyClick(window, Qt::Key_Right);
      QTest::keyClick(window, Qt::Key_Escape);
      mount.Release();
    });
    window->removeEventFilter(&keys);
    EXPECT_TRUE(seen.waited) << "the open never waited for the share";
    EXPECT_TRUE(seen.busy_pointer) << "no busy pointer while it waited";
    EXPECT_LT(seen.longest, testing::kInterfaceLatencyBound);
    QTest::qWait(200);
    EXPECT_EQ(mount.FromInterfaceThread(), asked_here) << "the interface thread asked the held share";
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor) << "the busy pointer stayed";
    EXPECT_EQ(DocumentKind, kDocumentNone);
    EXPECT_EQ(pages.ListCount(), 0);
    EXPECT_EQ(keys.presses, 0) << "a key given while it waited reached the window";
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;

    Open(path);
    EXPECT_EQ(pages.Tag(), path);
    EXPECT_EQ(pages.ListCount(), format.pages);
  }
}

}  // namespace
}  // namespace folivant
