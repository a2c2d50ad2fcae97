// Keys given while the next or previous comic waits for its folder, through
// the real main window offscreen, on a disk that answers: they act as they
// did when the step opened at once, after it and on the comic it opened.
// The folder's question is held on its worker by the fault hook, so that
// the keys come while it waits, whatever the machine's speed. Keys as the
// reader presses them: Ctrl+N next comic, Ctrl+B previous, Page Down.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs_fault.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "tests/mainwindow/real_opening_fixture.h"
#include "tests/platform/held_folder_reads.h"

namespace folivant {
namespace {

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* name;
};
const Key kNext{Qt::Key_N, Qt::ControlModifier, "Ctrl+N"};
const Key kPrevious{Qt::Key_B, Qt::ControlModifier, "Ctrl+B"};
const Key kPageDown{Qt::Key_PageDown, Qt::NoModifier, "Page Down"};

class KeysWhileOpeningTest : public testing::RealOpeningTest {
 protected:
  void SetUp() override {
    RealOpeningTest::SetUp();
    ShowForReading();
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE(testing::MakeZip(Comic(i), testing::NumberedPages(5, [i](int page) {
                                     return testing::PlainPngPage(20, 30, qRgb(40 * i, 10 * page, 0));
                                   })));
    }
    // The page a comic is left at is remembered, and it opens there again.
    harness.services.save_remembered_page = [this] {
      if (DocumentKind == kDocumentContainer) harness.services.remembered_pages[pages.Tag()] = CurrentPage;
    };
  }

  std::string Comic(int number) const { return shelf.File("Comic " + std::to_string(number) + ".cbz"); }

  void Press(const Key& key) { QTest::keyClick(window, key.key, key.modifiers); }

  // Presses `first` on the comic on view; while its step waits for the
  // answer about the comic's folder, presses `during`, then lets the folder
  // answer. False when the step never waited.
  bool PressWhileTheStepWaits(const Key& first, const std::vector<Key>& during) {
    testing::HeldFolderReads reads;
    reads.HoldStat(platform::GetFolderPartOrPath(pages.Tag()));
    bool waited = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (reads.Holding() == 0) return;
      watch.stop();
      waited = true;
      for (const Key& key : during) Press(key);
      reads.Release();
    });
    watch.start();
    Press(first);
    watch.stop();
    reads.Release();
    return waited;
  }

  // Waits until `comic` is on view at `page`, and then for a while longer,
  // in which nothing more may change.
  void ExpectSettledAt(int comic, int page) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.Tag() == Comic(comic) && CurrentPage == page; }, 5000))
        << "on view: " << pages.Tag() << " at page " << CurrentPage;
    QTest::qWait(150);
    EXPECT_EQ(pages.Tag(), Comic(comic));
    EXPECT_EQ(CurrentPage, page);
  }

  testing::TempDir shelf;
};

// Each key acts after the step before it, on the comic that step opened: a
// second step steps on from it, a page turn turns its page, and the comic
// left behind keeps the page it was left at.
TEST_F(KeysWhileOpeningTest, KeysGivenWhileAStepWaitsActOnTheComicItOpens) {
  struct Case {
    const char* name;
    int open;
    Key first;
    std::vector<Key> during;
    std::vector<Key> after;
    int comic;
    int page;
  };
  const Case cases[] = {
      {"Ctrl+N twice", 1, kNext, {kNext}, {}, 3, 1},
      {"Ctrl+B twice", 3, kPrevious, {kPrevious}, {}, 1, 1},
      {"Ctrl+N three times", 1, kNext, {kNext, kNext}, {}, 4, 1},
      {"Ctrl+N, Page Down", 1, kNext, {kPageDown}, {}, 2, 2},
      {"Ctrl+N, Page Down, then Ctrl+B", 1, kNext, {kPageDown}, {kPrevious}, 1, 1},
      {"Ctrl+N, Page Down, Ctrl+B", 1, kNext, {kPageDown, kPrevious}, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedMessageBoxAnswerer boxes;
    harness.services.remembered_pages.clear();
    Open(Comic(c.open));
    ASSERT_EQ(pages.Tag(), Comic(c.open));
    ASSERT_EQ(CurrentPage, 1);
    EXPECT_TRUE(PressWhileTheStepWaits(c.first, c.during)) << "the step never waited for its folder";
    if (!c.after.empty()) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return pages.Tag() != Comic(c.open) && CurrentPage == 2; }, 5000));
      for (const Key& key : c.after) Press(key);
    }
    ExpectSettledAt(c.comic, c.page);
    for (const platform::MessageBoxRequest& box : boxes.shown()) ADD_FAILURE() << "message: " << box.text;
  }
}

// The step reads the comic's folder once, on a worker: the listing read
// there is the one the step goes by.
TEST_F(KeysWhileOpeningTest, TheStepReadsTheFolderOnceAndNeverOnTheInterfaceThread) {
  for (const Key& key : {kNext, kPrevious}) {
    SCOPED_TRACE(key.name);
    Open(Comic(3));
    const std::string folder = platform::GetFolderPartOrPath(pages.Tag());
    std::atomic<int> reads{0};
    std::atomic<int> reads_here{0};
    const std::thread::id interface_thread = std::this_thread::get_id();
    {
      const platform::ScopedFsFault count([&](platform::FsOp op, const std::string& path) {
        if (op == platform::FsOp::Open && path == folder) {
          ++reads;
          if (std::this_thread::get_id() == interface_thread) ++reads_here;
        }
        return 0;
      });
      Press(key);
    }
    EXPECT_EQ(pages.Tag(), Comic(key.key == Qt::Key_N ? 4 : 2));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(reads_here, 0);
  }
}

}  // namespace
}  // namespace folivant
