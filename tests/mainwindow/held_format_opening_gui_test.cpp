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
    GetRunFolders().PdfPageFolder.clear();
    // The open runs once the gate has asked the share and read the file's
    // head and end; the share stops answering its reads only then, so what
    // the open itself reads meets a share that hangs.
    engine->SetDoor([this](const std::string& path, std::function<void()> open) {
      opening->Gate().Admit(path, [this, open = std::move(open)] {
        if (hold_at_open_) mount.HoldContents();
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

  std::string AceComic(int pages) {
    std::vector<testing::AceTestMember> members;
    for (const auto& [name, bytes] : testing::NumberedPages(pages, Page)) members.emplace_back(name, bytes);
    return HeldFile("comic.cba", testing::BuildAce(members));
  }

  std::string Pdf(int pages) { return HeldFile("book.pdf", testing::ImagePdf(pages)); }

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
      if (auto* import = qobject_cast<frmPDF*>(QApplication::activeModalWidget())) {
        if (import->cmdCancelar->text().toStdString() == LanguageCatalogue().GetString("CLOSE")) {
          QTest::mouseClick(import->cmdCancelar, Qt::LeftButton);
        }
      }
      if (seen.waited || mount.Waiting() == 0) return;
      seen.waited = true;
      seen.busy_pointer = window->cursor().shape() == Qt::BusyCursor;
      latency.Reset();
      QTest::qWait(300);
      seen.longest = latency.Longest();
      end();
    });
    hold_at_open_ = true;
    watch.start();
    QAction* recent = window->Item("MenuReciente", 0);
    recent->setEnabled(true);
    recent->trigger();
    watch.stop();
    hold_at_open_ = false;
    mount.Release();
    return seen;
  }

  struct Format {
    const char* name;
    std::function<std::string()> make;  // the document, on the held share
    int kind;
    int pages;
    ContainerBackend* backend;  // a container's; none for a PDF
  };
  std::vector<Format> Formats() {
    return {
        {"7z", [this] { return SevenZipComic(3); }, kDocumentContainer, 3, &sevenz},
        {"RAR", [this] { return RarComic(4); }, kDocumentContainer, 4, &rar},
        {"ACE", [this] { return AceComic(5); }, kDocumentContainer, 5, &ace},
        {"PDF", [this] { return Pdf(2); }, kDocumentPdf, 2, nullptr},
    };
  }

  void Home() {
    opening->CloseDocument();
    QApplication::processEvents();
  }

  bool hold_at_open_ = false;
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
      EXPECT_EQ(PageColour(*format.backend, format.pages - 1), qRgb(40 * format.pages, 0, 0) & 0xFFFFFFu);
    }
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

// Escape while a RAR or ACE listing waits for the share gives the open up:
// nothing opens and nothing is said, and the keys and clicks given
// meanwhile reach no command. The same document opens afterwards, once the
// share answers.
TEST_F(HeldFormatOpeningTest, EscapeWhileAListingWaitsForTheShareGivesTheOpenUp) {
  const std::vector<Format> formats = Formats();
  for (const Format& format : {formats[1], formats[2]}) {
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
